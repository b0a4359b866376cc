#!/usr/bin/env bash
# The Windows build of qvsfx-make under Wine: it packs the sample folder and wraps a .zip,
# with and without a password, and what it writes must pass Info-ZIP's unzip -t (without
# a note of bytes in front of the archive), extract into the same tree, and list with
# the Windows qvsfx-cli. Exit status 77 when a tool is missing (ctest counts it skipped).
# usage: make_wine_test.sh QVSFX_MAKE_EXE QVSFX_CLI_EXE SAMPLE_DIR COMPARE_SCRIPT WINE_RUN
set -euo pipefail
make_exe=$1 cli_exe=$2 sample=$3 compare=$4 wine_run=$5
for tool in wine unzip zip python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool not available"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$sample" "$work/src"
find "$work/src" -exec touch -d '2011-03-04 05:06:08' {} +
cd "$work"

check() {  # check ARCHIVE [PASSWORD]
  local archive=$1 password=${2:-}
  local p=()
  [ -n "$password" ] && p=(-P "$password")
  unzip -t "${p[@]}" "$archive" > test.log 2>&1 || { cat test.log; echo "FAILED: unzip -t $archive"; exit 1; }
  if grep -q "extra bytes" test.log; then cat test.log; echo "FAILED: offsets of $archive"; exit 1; fi
  rm -rf out && LC_ALL=C.UTF-8 unzip -q "${p[@]}" "$archive" -d out
  python3 "$compare" src out --oem latin-1 || { echo "FAILED: tree of $archive"; exit 1; }
  "$wine_run" "$cli_exe" --list "$archive" | grep -q "member(s)" || { echo "FAILED: qvsfx-cli --list $archive"; exit 1; }
  echo "ok: $archive"
}

"$wine_run" "$make_exe" -q -o setup.exe --caption "Hello" --recreate-dirs src
check setup.exe
printf 'Sesame 42\r\n' > pw.txt
"$wine_run" "$make_exe" -q -o locked.exe --password-file pw.txt src
check locked.exe "Sesame 42"
(cd src && zip -qr ../input.zip .)
"$wine_run" "$make_exe" -o wrapped.exe input.zip
check wrapped.exe
# An error leaves the output as it was.
echo previous > out.exe
if "$wine_run" "$make_exe" -o out.exe --caption "$(printf '%0261d' 0)" src 2> err.log; then
  echo "FAILED: a caption of 261 characters was accepted"; exit 1
fi
grep -q "keeps 260" err.log || { cat err.log; echo "FAILED: message"; exit 1; }
[ "$(cat out.exe)" = previous ] || { echo "FAILED: out.exe changed"; exit 1; }
echo "all passed"
