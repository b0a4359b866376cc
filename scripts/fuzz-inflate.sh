#!/usr/bin/env bash
# Builds the inflate fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it from the committed seeds for a bounded time.
#   scripts/fuzz-inflate.sh [SECONDS]      (default 60; longer runs find more)
# Each input is decoded by the product's decoder and by the tests' reference model, and
# for method 8 compared with zlib (fuzz/inflate_fuzz.cpp). A finding is written to
# build/fuzz/inflate-crash-* and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# FUZZ_OUT keeps a long run apart from the short runs of the test command.
out=${FUZZ_OUT:-build/fuzz}
mkdir -p "$out/inflate-corpus"
flags=(-std=c++20 -O2 -g -fno-exceptions -fno-rtti -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -Isrc -Itests/inflate)
clang++ "${flags[@]}" src/inflate/*.cpp src/common/crc32.cpp src/common/crc32_pclmul.cpp tests/inflate/reference_inflate.cpp \
  fuzz/inflate_fuzz.cpp -lz -o "$out/inflate_fuzz"
cp -n fuzz/seeds/inflate/* "$out/inflate-corpus/" 2>/dev/null || true
# Inputs are kept small: a few kilobytes of method 9 can decode to hundreds of
# megabytes (65,538-byte matches), which would slow the run to a crawl.
"$out/inflate_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/inflate-" "$out/inflate-corpus" 2>&1 | tail -12
