#!/usr/bin/env bash
# Builds the archive-reader fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it from the committed seeds for a bounded time.
#   scripts/fuzz-archive.sh [SECONDS]      (default 60; longer runs find more)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# FUZZ_OUT keeps a long run apart from the short runs of the test command.
out=${FUZZ_OUT:-build/fuzz}
mkdir -p "$out/archive-corpus"
flags=(-std=c++20 -O1 -g -fno-exceptions -fno-rtti -fsanitize=fuzzer,address,undefined
       -fno-sanitize=vptr -fno-sanitize-recover=all -Isrc)
# The engine and the POSIX platform layer, without the program entry points.
mapfile -t sources < <(ls src/platform/posix/*.cpp src/engine/*.cpp src/archive/*.cpp src/extract/*.cpp \
                          src/inflate/*.cpp src/options/*.cpp src/sfxconfig/*.cpp 2>/dev/null)
clang++ "${flags[@]}" "${sources[@]}" fuzz/archive_reader_fuzz.cpp -o "$out/archive_reader_fuzz"
cp -n fuzz/seeds/archive/* "$out/archive-corpus/" 2>/dev/null || true
# Leaks are not checked: an input that ends in a fatal report skips the destructors of
# the frames it leaves, by design of the harness.
ASAN_OPTIONS=detect_leaks=0 "$out/archive_reader_fuzz" -max_total_time="$seconds" -max_len=70000 -detect_leaks=0 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/archive-corpus" 2>&1 | tail -15
