#!/usr/bin/env bash
# The self-extractor's main job through its dialog, headless, and the README's pictures:
# builds the Windows programs, packs samples/hello into setup.exe with qvsfx-make, runs
# setup.exe under Wine on a private Xvfb display, lets the UI driver press Extract, shows
# the extracted tree, and takes screenshots of the main dialog, the overwrite question,
# the password dialog, the Information viewer and the About box.
#   scripts/screenshots.sh            pictures and logs in build/screenshots
#   scripts/screenshots.sh --commit   also copies the pictures to docs/screenshots
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh win32 >/dev/null
# A display of its own, so that no other program's window is in the pictures.
export QVSFX_OWN_DISPLAY=1
source scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start

out=build/screenshots
rm -rf "$out" && mkdir -p "$out"
apps=build/win32/src/apps
export QVSFX_EXE=$PWD/$apps/qvsfx.exe QVSFX_MAKE_EXE=$PWD/$apps/qvsfx-make.exe
export UI_DRIVER_EXE=$PWD/build/win32/tests/wine/ui_driver.exe WINE_RUN=$PWD/scripts/wine-run.sh
python3 tests/wine/dialog_tour.py samples/hello "$out"
echo "qvsfx.exe: $(stat -c %s "$QVSFX_EXE") bytes"
if [ "${1:-}" = "--commit" ]; then
  mkdir -p docs/screenshots
  for shot in main-dialog overwrite password information about; do
    cp "$out/$shot.png" "docs/screenshots/$shot.png"
  done
  echo "copied to docs/screenshots"
fi
