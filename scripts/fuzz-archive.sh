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
# The reader and the extraction run with what they stand on; no engine: the target
# passes its own settings, session and host.
mapfile -t sources < <(ls src/common/*.cpp src/platform/*.cpp src/platform/posix/*.cpp src/archive/*.cpp src/extract/*.cpp \
                          src/inflate/*.cpp src/options/*.cpp 2>/dev/null)
clang++ "${flags[@]}" "${sources[@]}" fuzz/archive_reader_fuzz.cpp -o "$out/archive_reader_fuzz"
cp -n fuzz/seeds/archive/* "$out/archive-corpus/" 2>/dev/null || true
"$out/archive_reader_fuzz" -max_total_time="$seconds" -max_len=70000 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/archive-corpus" 2>&1 | tail -15
