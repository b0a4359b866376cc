#!/usr/bin/env bash
# Builds every preset and runs every test: native, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows build under Wine with a headless display.
# Prints each ctest summary and exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/wine-env.sh
trap wine_env_stop EXIT

jobs=$(nproc)
failed=()
summary=()

run_preset() {
  local preset=$1 parallel=$2
  echo "=== $preset: build"
  if ! scripts/build.sh "$preset"; then
    failed+=("$preset (build)")
    return
  fi
  echo "=== $preset: tests"
  local log="build/$preset-ctest.log"
  if ctest --preset "$preset" -j "$parallel" 2>&1 | tee "$log"; then :; else failed+=("$preset"); fi
  summary+=("$preset: $(grep -E 'tests passed' "$log" | tail -1)")
}

# The Windows self-extractor first: the native builds copy it beside their qvsfx-make
# (its default stub) and install it, and their tests use it.
echo "=== win32: build (the Windows self-extractor for the native builds)"
scripts/build.sh win32 || failed+=("win32 (build)")
run_preset native "$jobs"
run_preset sanitize "$jobs"
wine_env_start
run_preset win32 "$jobs"

for extra in scripts/test-extra.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "=== $(basename "$extra" .sh)"
  if bash "$extra"; then summary+=("$(basename "$extra" .sh): passed"); else failed+=("$(basename "$extra" .sh)"); fi
done

echo
echo "=== summary"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[*]}"
  exit 1
fi
echo "all tests passed"
