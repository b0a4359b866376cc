#!/usr/bin/env bash
# Builds the native programs and tests with ThreadSanitizer in build/tsan and runs every
# native test but the decoder's long single-threaded table (about 5 minutes on 15
# processors): the extraction workers, the builder's compressing threads and everything
# around them. A race fails the test that met it; the reports go to build/tsan/reports.
#   scripts/tsan-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DQVSFX_WINDOWS_STUB="$here/build/win32/src/apps/qvsfx.exe" >/dev/null
cmake --build build/tsan -j "$(nproc)"
rm -rf build/tsan/reports && mkdir -p build/tsan/reports
export TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp history_size=4 log_path=$here/build/tsan/reports/race"
status=0
ctest --test-dir build/tsan -j "$(nproc)" -E '^inflate_test$' --output-on-failure || status=1
if compgen -G "build/tsan/reports/race*" >/dev/null; then
  grep -h '^SUMMARY' build/tsan/reports/race* | sort | uniq -c
  status=1
fi
exit $status
