#!/usr/bin/env bash
# Installs what the builds, the demo and the tests need on a Debian 12 machine.
# Skips the work when everything is already there, so every run command can call it.
set -euo pipefail

packages=(cmake g++ make libgtest-dev googletest zip unzip p7zip-full
          g++-mingw-w64-i686 wine wine32:i386 xvfb x11-utils imagemagick
          fonts-wqy-microhei  # CJK glyphs for the dialog's screenshots under Wine
          zlib1g-dev libdeflate-dev libz-mingw-w64-dev libarchive-tools
          clang libclang-rt-14-dev python3 osslsigncode openssl
          time dpkg-dev file)  # time: peak memory in the large-archive test; dpkg-dev and file: CPack's .deb with its library dependencies

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
