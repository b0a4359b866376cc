#!/usr/bin/env bash
# Installing: `cmake --install` into a fresh prefix puts qvsfx-make, qvsfx-cli, the Windows
# self-extractor and the man pages in place, and the installed qvsfx-make, run from
# another folder without --stub, finds its stub there and writes a 32-bit Windows
# program, also after the prefix is moved; without the stub it refuses and writes
# nothing. CPack's .deb holds the same files, and its builder finds its stub too.
# usage: make_install_test.sh BUILD_DIR SAMPLE_DIR
set -euo pipefail
build=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# "MZ", "PE\0\0" at the offset stored at 0x3C, machine 0x14C (i386), magic 0x10B (PE32).
is_pe32() {
  python3 - "$1" <<'PY'
import struct, sys
f = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", f, 0x3C)[0]
ok = f[:2] == b"MZ" and f[pe:pe + 4] == b"PE\0\0" and struct.unpack_from("<H", f, pe + 4)[0] == 0x14C \
     and struct.unpack_from("<H", f, pe + 24)[0] == 0x10B
sys.exit(0 if ok else 1)
PY
}

# Packs the sample with the builder $1 from a folder of its own and checks what it wrote.
pack_with() {
  local builder=$1 stub=$2 at=$work/run-$RANDOM
  mkdir "$at"
  (cd "$at" && "$builder" -q -o setup.exe "$sample") || fail "$builder without --stub"
  is_pe32 "$at/setup.exe" || fail "$builder wrote no 32-bit Windows program"
  cmp -n "$(stat -c %s "$stub")" "$stub" "$at/setup.exe" || fail "$at/setup.exe does not begin with $stub"
  unzip -tq "$at/setup.exe" >/dev/null || fail "unzip -t $at/setup.exe"
  echo "ok: $builder found $stub"
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/qvsfx-make bin/qvsfx-cli share/qvsfx/qvsfx.exe share/man/man1/qvsfx-make.1 share/man/man1/qvsfx-cli.1; do
  [ -f "$prefix/$f" ] || fail "the installation lacks $f"
done
is_pe32 "$prefix/share/qvsfx/qvsfx.exe" || fail "the installed stub is not a 32-bit Windows program"
if command -v man >/dev/null; then
  for page in qvsfx-make qvsfx-cli; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q "^NAME" || fail "man -l $page.1"
  done
fi
pack_with "$prefix/bin/qvsfx-make" "$prefix/share/qvsfx/qvsfx.exe"
"$prefix/bin/qvsfx-cli" --list "$work"/run-*/setup.exe | grep -q "member(s)" || fail "the installed qvsfx-cli"

# Relative to the builder's own place: the prefix moved still works.
mv "$prefix" "$work/moved"
pack_with "$work/moved/bin/qvsfx-make" "$work/moved/share/qvsfx/qvsfx.exe"

# Without its stub the builder refuses, with a message, and writes nothing.
rm "$work/moved/share/qvsfx/qvsfx.exe"
mkdir "$work/nostub" && cd "$work/nostub"
if "$work/moved/bin/qvsfx-make" -q -o setup.exe "$sample" 2>err.txt; then fail "built without a stub"; fi
grep -q "no Windows self-extractor to put in front" err.txt || { cat err.txt; fail "the message"; }
[ -z "$(ls)" ] || [ "$(ls)" = err.txt ] || fail "files left: $(ls)"
echo "ok: no stub, no output"

# The Debian package of the same files.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
listing=$(dpkg-deb -c "$deb")
for f in usr/bin/qvsfx-make usr/bin/qvsfx-cli usr/share/qvsfx/qvsfx.exe usr/share/man/man1/qvsfx-make.1 \
         usr/share/man/man1/qvsfx-cli.1; do
  grep -q "\./$f\$" <<<"$listing" || fail "$(basename "$deb") lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "the package does not depend on zlib1g"
dpkg-deb -x "$deb" "$work/unpacked"
pack_with "$work/unpacked/usr/bin/qvsfx-make" "$work/unpacked/usr/share/qvsfx/qvsfx.exe"
echo "all passed"
