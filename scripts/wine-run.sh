#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private prefix, without debug
# output, without the Mono and Gecko installers and the menu builder (see wine-env.sh).
# Exit status is the program's.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${QVSFX_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
export WINEARCH=win32
exec wine "$@"
