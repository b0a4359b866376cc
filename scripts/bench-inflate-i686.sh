#!/usr/bin/env bash
# The inflate benchmark program built as a 32-bit x86 Linux program and run on CORPUS
# (made by scripts/bench-inflate.sh), with libdeflate's decoder beside zlib's and the
# product's: the Windows build has no libdeflate to measure against, and this measures
# what 32-bit x86 allows on this machine. Prints the benchmark's table with one more
# column, libdeflate over zlib, twice: libdeflate as it chooses on this processor (its
# decoder compiled for BMI2 where the processor has it), then with its generic decoder
# (bench/libdeflate_no_bmi2.cpp), the one that compares with the product's decoder,
# which uses no BMI2.
#
#   scripts/bench-inflate-i686.sh CORPUS [RUNS]
#
# Needs g++-multilib and Debian's i386 zlib and libdeflate (installed here if missing).
# The product's sources are compiled at -O2 and not position-independent, as in the
# Windows build; the two libraries are Debian's static ones as shipped.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus=$1
runs=${2:-7}

packages=(g++-multilib zlib1g-dev:i386 libdeflate-dev:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${missing[*]}" >&2
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

out=$here/build/i686-linux
mkdir -p "$out"
g++ -m32 -O2 -fno-pie -no-pie -std=c++20 -Wall -Wextra -DQVSFX_BENCH_LIBDEFLATE=1 -I"$here/src" \
  "$here/bench/inflate_bench.cpp" "$here"/src/inflate/*.cpp "$here/src/common/crc32.cpp" \
  "$here/src/common/crc32_pclmul.cpp" "$here/bench/libdeflate_no_bmi2.cpp" -o "$out/qvsfx-inflate-bench" -Wl,-Bstatic -lz -ldeflate -Wl,-Bdynamic

# The benchmark's table, and libdeflate over zlib (columns 6 and 8 of each row).
run() {
  "$out/qvsfx-inflate-bench" "$corpus" "$runs" | awk -F'|' '
    /^\|--/ { print $0 "----------:|"; next }
    $2 ~ /class/ { print $0 " libd/zlib |"; next }
    { r = ($6 + 0 > 0 && $8 + 0 > 0) ? sprintf("%.2f", $8 / $6) : "-"; printf "%s %9s |\n", $0, r }'
}
echo "libdeflate as it chooses (BMI2 where the processor has it):"
echo
run
echo
echo "libdeflate's generic decoder (no BMI2), in a second run:"
echo
QVSFX_BENCH_LIBDEFLATE_NO_BMI2=1 run
