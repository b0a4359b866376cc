#!/usr/bin/env bash
# The main job on the shipped sample: pack samples/hello into a self-extracting
# setup.exe with qvsfx-make and extract it with qvsfx-cli, natively and as the Windows
# build under Wine, install the programs into a prefix and pack again with the installed
# qvsfx-make, then run the self-extractor's own dialog under Wine (headless; the UI
# driver presses Extract), and show what came out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The Windows build first: the native build copies its qvsfx.exe beside its qvsfx-make,
# where the builder finds its default stub.
scripts/build.sh win32
scripts/build.sh native
source scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start

out=build/demo
rm -rf "$out" && mkdir -p "$out"

# What the file begins with: "MZ", then "PE\0\0" with the machine and the optional
# header's magic, where the MS-DOS header's field at 0x3C points.
program_kind() {
  python3 - "$1" <<'PY'
import struct, sys
f = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", f, 0x3C)[0] if f[:2] == b"MZ" else 0
if pe and f[pe:pe + 4] == b"PE\0\0":
    machine, magic = struct.unpack_from("<H", f, pe + 4)[0], struct.unpack_from("<H", f, pe + 24)[0]
    print("%s: a Windows program, machine 0x%x, %s" % (sys.argv[1], machine, "PE32" if magic == 0x10B else "PE32+"))
else:
    print("%s: not a Windows program" % sys.argv[1])
PY
}

echo "--- qvsfx-make: samples/hello -> $out/setup.exe (the default stub: the Windows self-extractor)"
build/native/src/apps/qvsfx-make --quiet --caption "Hello from QVSFX" --dest 'C:\HELLO' \
  -o "$out/setup.exe" samples/hello
program_kind "$out/setup.exe"
build/native/src/apps/qvsfx-cli --list "$out/setup.exe"

echo "--- native: qvsfx-cli -directories --dest=$out/native $out/setup.exe"
build/native/src/apps/qvsfx-cli -directories "--dest=$out/native" "$out/setup.exe"
echo "--- Windows build under Wine: qvsfx-cli.exe -directories --dest=$out/wine $out/setup.exe"
wine build/win32/src/apps/qvsfx-cli.exe -directories "--dest=$out/wine" "$out/setup.exe"

echo "--- what came out"
(cd "$out" && find native wine -type f -exec ls -l --time-style=+%Y-%m-%d\ %H:%M {} + | awk '{print $6, $7, $5, $8}')
if diff -r samples/hello "$out/native" >/dev/null && diff -r samples/hello "$out/wine" >/dev/null; then
  echo "both trees equal samples/hello"
else
  echo "the extracted trees differ from samples/hello" >&2
  exit 1
fi
wine_env_stop
trap - EXIT

echo "--- installed: cmake --install build/native --prefix $out/prefix, then its qvsfx-make"
cmake --install build/native --prefix "$out/prefix" >/dev/null
(cd "$out/prefix" && find bin share -type f | sort)
(cd "$out" && prefix/bin/qvsfx-make -q -o installed.exe ../../samples/hello)
program_kind "$out/installed.exe"

echo "--- the self-extractor's dialog: setup.exe under Wine, Extract pressed by the UI driver"
scripts/screenshots.sh
echo "screenshots: build/screenshots/*.png (the main dialog: build/screenshots/main-dialog.png)"
