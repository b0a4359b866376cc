#!/usr/bin/env bash
# The main job on the shipped sample: pack samples/hello into a self-extracting
# setup.exe with qvsfx-make and extract it with qvsfx-cli, natively and as the Windows
# build under Wine, then through the self-extractor's own dialog under Wine (headless;
# the UI driver presses Extract), and show what came out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh native
scripts/build.sh win32
source scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start

out=build/demo
rm -rf "$out" && mkdir -p "$out"
stub=build/win32/src/apps/qvsfx.exe
[ -f "$stub" ] || stub=build/win32/src/apps/qvsfx-stub.exe

echo "--- qvsfx-make: samples/hello -> $out/setup.exe (stub $(basename "$stub"))"
build/native/src/apps/qvsfx-make --quiet --stub "$stub" --caption "Hello from QVSFX" --recreate-dirs \
  --dest 'C:\HELLO' -o "$out/setup.exe" samples/hello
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

echo "--- the self-extractor's dialog: setup.exe under Wine, Extract pressed by the UI driver"
scripts/screenshots.sh
echo "screenshots: build/screenshots/*.png (the main dialog: build/screenshots/main-dialog.png)"
