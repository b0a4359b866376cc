#!/usr/bin/env bash
# The main job on the shipped sample: pack samples/hello into a ZIP, append it to a
# program image the way a self-extractor carries it, and list its directory with
# qvsfx-cli, natively and as the Windows build under Wine.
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
scripts/make-sample-zip.py samples/hello "$out/sample.zip"
cli=build/native/src/apps/qvsfx-cli
cat "$cli" "$out/sample.zip" > "$out/sample-native.exe"
cat build/win32/src/apps/qvsfx-cli.exe "$out/sample.zip" > "$out/sample-win32.exe"
# The offsets in the appended archive must count from the start of the whole file.
zip -qA "$out/sample-native.exe"
zip -qA "$out/sample-win32.exe"

echo "--- native: qvsfx-cli --list $out/sample-native.exe"
"$cli" --list "$out/sample-native.exe"
echo "--- Windows build under Wine: qvsfx-cli.exe --list $out/sample-win32.exe"
wine build/win32/src/apps/qvsfx-cli.exe --list "$out/sample-win32.exe"
