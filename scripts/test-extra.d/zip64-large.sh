#!/usr/bin/env bash
# Archives past 4 GiB and with more than 65,535 members, end to end (a few minutes,
# mostly deflating and checking 4.5 GiB of zeros; about 5 GB of disk at a time, removed
# as it goes):
#   - a 4.5 GiB member (deflated zeros, 5 MB of Zip64 archive) extracted by the native
#     qvsfx-cli and by the Windows one under Wine: status 0, the size and every byte
#     checked, and the native one's peak memory small whatever the size of the data;
#   - qvsfx-make packing a folder with a 4.5 GiB sparse file (natively and the Windows
#     build under Wine) and one with 100,000 files: Zip64 records where needed, read by
#     Info-ZIP unzip, 7-Zip, Python's zipfile and qvsfx-cli;
#   - qvsfx-make wrapping a plain .zip whose last member starts just under 4 GiB, so that
#     the front part carries its offset and the directory past 4 GiB (natively and the
#     Windows build under Wine), and .zip files of the 100,000 files made by Info-ZIP zip
#     and 7-Zip (Zip64 end records): read back by the same four.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cli=$here/build/native/src/apps/qvsfx-cli
make=$here/build/native/src/apps/qvsfx-make
cli_exe=$here/build/win32/src/apps/qvsfx-cli.exe
for f in "$cli" "$make"; do [ -x "$f" ] || { echo "FAILED: $f not built"; exit 1; }; done
# About 5 GB at a time: on a machine without that much room the run says so and stops
# here, rather than failing on a full disk halfway.
free_kb=$(df -Pk "$here/build" | awk 'NR == 2 {print $4}')
if [ "$free_kb" -lt $((7 * 1048576)) ]; then
  echo "skipped: $((free_kb / 1024)) MB free in build/, the large-archive cases need 7 GB"
  exit 0
fi
work=$(mktemp -d "$here/build/zip64-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
size=$((4608 * 1048576))

peak_kb() { /usr/bin/time -f %M -o "$work/rss.txt" "$@"; }
check_zeros() {  # check_zeros FILE [TIME]: the size, every byte, and the time when given
  [ "$(stat -c %s "$1")" = "$size" ] || { echo "FAILED: $1 has $(stat -c %s "$1") bytes"; exit 1; }
  if [ -n "${2:-}" ] && [ "$(date -r "$1" '+%Y-%m-%d %H:%M')" != "$2" ]; then
    echo "FAILED: $1 has the time $(date -r "$1" '+%Y-%m-%d %H:%M'), not $2"; exit 1
  fi
  cmp -s -n "$size" "$1" /dev/zero || { echo "FAILED: $1 is not all zeros"; exit 1; }
}

python3 "$here/tests/large/make_zeros_zip.py" giant.zip "$size" > crc.txt
unzip -t giant.zip | grep -q "No errors" || { echo "FAILED: the generated archive"; exit 1; }

mkdir native && (cd native && peak_kb "$cli" -overwrite ../giant.zip > log.txt) || { cat native/log.txt; echo "FAILED: native extraction"; exit 1; }
grep -q "zeros.bin  OK" native/log.txt || { cat native/log.txt; echo "FAILED: native CRC"; exit 1; }
check_zeros native/zeros.bin "2025-01-01 12:00"
rm -rf native
rss=$(cat "$work/rss.txt")
echo "ok: 4.5 GiB member extracted natively (peak memory ${rss} KB)"
[ "$rss" -lt 65536 ] || { echo "FAILED: peak memory $rss KB grows with the data"; exit 1; }

if [ -f "$cli_exe" ] && command -v wine >/dev/null 2>&1; then
  mkdir wine && (cd wine && "$here/scripts/wine-run.sh" "$cli_exe" -overwrite ../giant.zip > log.txt) ||
    { cat wine/log.txt; echo "FAILED: extraction under Wine"; exit 1; }
  grep -q "zeros.bin  OK" wine/log.txt || { cat wine/log.txt; echo "FAILED: CRC under Wine"; exit 1; }
  check_zeros wine/zeros.bin "2025-01-01 12:00"
  rm -rf wine
  echo "ok: 4.5 GiB member extracted by the Windows build under Wine"
else
  echo "FAILED: the Windows qvsfx-cli.exe or wine is missing"; exit 1
fi
rm -f giant.zip

# The builder: a sparse 4.5 GiB file beside small ones.
mkdir -p big/sub && truncate -s "$size" big/sub/zeros.bin && echo "read me" > big/readme.txt
"$make" -q -o big.exe big
# The Windows qvsfx-make too (64-bit positions in the 32-bit build): what it writes tests
# clean with qvsfx-cli and 7-Zip.
make_exe=$here/build/win32/src/apps/qvsfx-make.exe
"$here/scripts/wine-run.sh" "$make_exe" -q -o bigw.exe big || { echo "FAILED: qvsfx-make.exe under Wine"; exit 1; }
rm -rf big
"$cli" -test bigw.exe > t.log 2>&1 && grep -q "sub/zeros.bin  OK" t.log || { cat t.log; echo "FAILED: qvsfx-cli -test bigw.exe"; exit 1; }
7z t bigw.exe > t.log 2>&1 && grep -q "Everything is Ok" t.log || { cat t.log; echo "FAILED: 7z t bigw.exe"; exit 1; }
rm -f bigw.exe
echo "ok: the Windows qvsfx-make packed a 4.5 GiB file"
unzip -t big.exe > t.log 2>&1 && grep -q "No errors" t.log && ! grep -q "extra bytes" t.log ||
  { cat t.log; echo "FAILED: unzip -t big.exe"; exit 1; }
7z t big.exe > t.log 2>&1 && grep -q "Everything is Ok" t.log || { cat t.log; echo "FAILED: 7z t big.exe"; exit 1; }
python3 -c "
import sys, zipfile
z = zipfile.ZipFile('big.exe')
sizes = {i.filename: i.file_size for i in z.infolist()}
sys.exit(0 if sizes.get('sub/zeros.bin') == $size and sizes.get('readme.txt') == 8 else 1)
" || { echo "FAILED: Python's zipfile on big.exe"; exit 1; }
mkdir out && (cd out && "$cli" -directories -overwrite ../big.exe > log.txt) || { cat out/log.txt; echo "FAILED: qvsfx-cli big.exe"; exit 1; }
check_zeros out/sub/zeros.bin
[ "$(cat out/readme.txt)" = "read me" ] || { echo "FAILED: readme.txt"; exit 1; }
rm -rf out big.exe
echo "ok: qvsfx-make round trip of a folder with a 4.5 GiB file"

# Wrapping a .zip: a member of almost 4 GiB (a hole) pushes the next one's offset to
# just under 4 GiB; behind the front part it lies past, and so does the directory.
python3 "$here/tests/large/make_hole_zip.py" hole.zip $((0xFFFF0000))
check_hole_wrap() {  # check_hole_wrap FILE: the four readers, the offset past 4 GiB
  unzip -t "$1" > t.log 2>&1 && grep -q "No errors" t.log && ! grep -q "extra bytes" t.log ||
    { cat t.log; echo "FAILED: unzip -t $1"; exit 1; }
  7z t "$1" > t.log 2>&1 && grep -q "Everything is Ok" t.log || { cat t.log; echo "FAILED: 7z t $1"; exit 1; }
  "$cli" -test "$1" > t.log 2>&1 && grep -q "after.txt  OK" t.log && grep -q "hole.bin  OK" t.log ||
    { cat t.log; echo "FAILED: qvsfx-cli -test $1"; exit 1; }
  python3 -c "
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
after = z.getinfo('after.txt')
sys.exit(0 if after.header_offset > 0xFFFFFFFF and z.read(after) == b'after the hole\\n' else 1)
" "$1" || { echo "FAILED: Python's zipfile on $1"; exit 1; }
}
"$make" -q -o hole.exe hole.zip
check_hole_wrap hole.exe
rm -f hole.exe
echo "ok: a .zip wrapped with its offsets carried past 4 GiB into Zip64 fields"
"$here/scripts/wine-run.sh" "$make_exe" -q -o holew.exe hole.zip || { echo "FAILED: qvsfx-make.exe wrapping hole.zip"; exit 1; }
check_hole_wrap holew.exe
rm -f holew.exe hole.zip
echo "ok: the Windows qvsfx-make wrapped it too"

# The builder: 100,000 files (a Zip64 end record for the count alone).
python3 -c "
import os
for i in range(100000):
    d = 'many/d%03d' % (i % 200)
    os.makedirs(d, exist_ok=True)
    with open('%s/f%06d.txt' % (d, i), 'w') as f: f.write(str(i))
"
"$make" -q -o many.exe many
unzip -t many.exe > t.log 2>&1 && grep -q "No errors" t.log || { tail -5 t.log; echo "FAILED: unzip -t many.exe"; exit 1; }
7z t many.exe > t.log 2>&1 && grep -q "Everything is Ok" t.log || { tail -5 t.log; echo "FAILED: 7z t many.exe"; exit 1; }
mkdir out && (cd out && peak_kb "$cli" -directories -overwrite ../many.exe > log.txt) || { tail -5 out/log.txt; echo "FAILED: qvsfx-cli many.exe"; exit 1; }
[ "$(grep -c ' OK$' out/log.txt)" = 100000 ] || { echo "FAILED: $(grep -c ' OK$' out/log.txt) members OK"; exit 1; }
diff -r many out -x log.txt > /dev/null || { echo "FAILED: the 100,000 files differ"; exit 1; }
echo "ok: qvsfx-make round trip of 100,000 files (qvsfx-cli peak memory $(cat "$work/rss.txt") KB)"

# Wrapping .zip files of those 100,000 files made by other tools (Zip64 end records).
(cd many && zip -qr ../many-zip.zip .)
(cd many && 7z a -tzip ../many-7z.zip . > /dev/null)
for input in many-zip.zip many-7z.zip; do
  python3 -c "
import sys
with open(sys.argv[1], 'rb') as f: f.seek(-98, 2); sys.exit(f.read(4) != b'PK\\x06\\x06')
" "$input" || { echo "FAILED: $input has no Zip64 end record"; exit 1; }
  "$make" -q -o wrapped.exe "$input" || { echo "FAILED: qvsfx-make $input"; exit 1; }
  unzip -t wrapped.exe > t.log 2>&1 && grep -q "No errors" t.log || { tail -5 t.log; echo "FAILED: unzip -t, $input wrapped"; exit 1; }
  7z t wrapped.exe > t.log 2>&1 && grep -q "Everything is Ok" t.log || { tail -5 t.log; echo "FAILED: 7z t, $input wrapped"; exit 1; }
  python3 -c "
import sys, zipfile
sys.exit(0 if sum(not i.is_dir() for i in zipfile.ZipFile('wrapped.exe').infolist()) == 100000 else 1)
" || { echo "FAILED: Python's zipfile, $input wrapped"; exit 1; }
  rm -rf out && mkdir out && (cd out && "$cli" -directories -overwrite ../wrapped.exe > ../log.txt) ||
    { tail -5 log.txt; echo "FAILED: qvsfx-cli, $input wrapped"; exit 1; }
  diff -r many out > /dev/null || { echo "FAILED: the 100,000 files of $input wrapped differ"; exit 1; }
  rm -rf out wrapped.exe "$input"
  echo "ok: the 100,000 files of $input wrapped and extracted"
done
