#!/usr/bin/env bash
# Whole-archive extraction of a stored archive: qvsfx-cli against Info-ZIP unzip and
# 7-Zip, interleaved round by round, medians and ratios printed; and the peak memory of
# qvsfx-cli for archives of growing size (it should stay flat).
#   bench/extract-benchmark.sh [SIZE_MB] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-300}
rounds=${2:-5}
cli=$PWD/build/native/src/apps/qvsfx-cli
[ -x "$cli" ] || scripts/build.sh native >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/qvsfx-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_archive() {  # folder size_mb archive
  local dir=$1 mb=$2 out=$3 i=0
  mkdir -p "$dir"
  # A mix of members: many small text files and some large binary ones.
  for ((i = 0; i < 200; i++)); do seq $((i * 1000)) $((i * 1000 + 2000)) > "$dir/text$i.txt"; done
  local big=$(( (mb - 2) / 4 ))
  for i in 1 2 3 4; do head -c "${big}M" /dev/urandom > "$dir/blob$i.bin"; done
  (cd "$dir" && zip -q -r -0 "$out" .)
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

seconds() {  # command... ; prints wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}

echo "building a ${size_mb} MB stored archive..."
make_archive "$work/src" "$size_mb" "$work/big.zip"
declare -A times
for ((r = 1; r <= rounds; r++)); do
  for tool in qvsfx unzip 7z; do
    rm -rf "$work/out" && mkdir "$work/out"
    sync
    case $tool in
      qvsfx) t=$(seconds "$cli" -overwrite "--dest=$work/out" "$work/big.zip") ;;
      unzip) t=$(seconds unzip -o -q "$work/big.zip" -d "$work/out") ;;
      7z) t=$(seconds 7z x -y "-o$work/out" "$work/big.zip") ;;
    esac
    times[$tool]+="$t "
  done
done
printf '\n%-10s %10s %10s\n' tool "median s" "MB/s"
for tool in qvsfx unzip 7z; do
  m=$(echo "${times[$tool]}" | tr ' ' '\n' | grep . | median)
  printf '%-10s %10.3f %10.1f\n' "$tool" "$m" "$(awk -v s="$size_mb" -v m="$m" 'BEGIN {print s / m}')"
  eval "median_$tool=$m"
done
printf '\nqvsfx-cli speed relative to unzip: %.2fx, to 7z: %.2fx (above 1 is faster)\n' \
  "$(awk -v a="$median_unzip" -v b="$median_qvsfx" 'BEGIN {print a / b}')" \
  "$(awk -v a="$median_7z" -v b="$median_qvsfx" 'BEGIN {print a / b}')"

echo
echo "peak memory of qvsfx-cli -test by archive size:"
for mb in 20 $((size_mb / 2)) "$size_mb"; do
  if [ "$mb" = "$size_mb" ]; then a=$work/big.zip; else rm -rf "$work/m" && make_archive "$work/m" "$mb" "$work/m$mb.zip"; a=$work/m$mb.zip; fi
  kb=$(/usr/bin/time -f %M "$cli" -test "$a" 2>&1 >/dev/null | tail -1)
  printf '  %5s MB archive: %6s KB peak resident\n' "$mb" "$kb"
done
