#!/usr/bin/env bash
# Builds one engine fuzz target, fuzz/NAME_fuzz.cpp, with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) against the engine and the POSIX platform
# layer (program_image: against the builder's readers of program files and icons), and
# runs it from the seeds in fuzz/seeds/NAME for a bounded time.
#   scripts/fuzz-engine.sh NAME [SECONDS] [libFuzzer options...]   (default 60 seconds)
# A finding is written to build/fuzz/NAME-crash-* (or FUZZ_OUT) and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
# FUZZ_OUT keeps a long run apart from the short runs of the test command.
out=${FUZZ_OUT:-build/fuzz}
mkdir -p "$out/$name-corpus"
# Absolute, because a target may change its current folder.
out=$(realpath "$out")
flags=(-std=c++20 -O1 -g -fno-exceptions -fno-rtti -fsanitize=fuzzer,address,undefined
       -fno-sanitize=vptr -fno-sanitize-recover=all -Isrc)
if [[ $name == program_image ]]; then
  # The builder's readers of program images, resources and icons, which stand alone.
  sources=(src/apps/ico_file.cpp src/apps/pe_image.cpp src/apps/pe_resources.cpp src/apps/version_info.cpp)
else
  # The layers below the front ends, with the POSIX platform layer.
  mapfile -t sources < <(ls src/common/*.cpp src/platform/*.cpp src/platform/posix/*.cpp src/engine/*.cpp src/archive/*.cpp src/extract/*.cpp \
                            src/inflate/*.cpp src/options/*.cpp src/sfxconfig/*.cpp src/actions/placeholder.cpp 2>/dev/null)
fi
clang++ "${flags[@]}" "${sources[@]}" "fuzz/${name}_fuzz.cpp" -o "$out/${name}_fuzz"
cp -n "fuzz/seeds/$name"/* "$out/$name-corpus/" 2>/dev/null || true
dict=()
[[ -f "fuzz/$name.dict" ]] && dict=(-dict="$PWD/fuzz/$name.dict")
# The targets' scratch files stay in the build folder.
export QVSFX_FUZZ_SCRATCH="$out/$name-scratch"
rm -rf "$QVSFX_FUZZ_SCRATCH" && mkdir -p "$QVSFX_FUZZ_SCRATCH"
"$out/${name}_fuzz" -max_total_time="$seconds" -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$out/$name-" "${dict[@]}" "$@" "$out/$name-corpus" 2>&1 | tail -15
