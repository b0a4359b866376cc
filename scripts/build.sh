#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh native|sanitize|win32
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
