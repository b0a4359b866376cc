# Sourced by scripts that run Windows programs: a private Wine prefix, prepared once,
# and a headless X display (Xvfb) for the programs with windows. The caller's trap
# calls wine_env_stop, which ends only the processes started here.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${QVSFX_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko installers; no menu builder either: it would write the host's desktop
# menus from the links a test makes, and it waits for ever for a link that the test has
# removed meanwhile, holding open the output of the test that started Wine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win32
QVSFX_XVFB_PID=""

wine_env_start() {
  if [ -z "${DISPLAY:-}" ] || [ -n "${QVSFX_OWN_DISPLAY:-}" ]; then
    local n=$(( 90 + RANDOM % 400 ))
    while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    QVSFX_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "preparing the Wine prefix $WINEPREFIX (first run only)"
    wineboot -i >/dev/null 2>&1 || true
  fi
  wine_floppy_setup
  wine_font_links
  # A persistent server for the prefix, so that each test program starts quickly.
  wineserver -p >/dev/null 2>&1 || true
  # Start the prefix's background services now, with their output going nowhere: a
  # service started by the first test would keep that test's output pipe open, and
  # ctest would wait for it forever.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  # The same for the desktop process, which the first program with a window would start.
  if [ -n "${DISPLAY:-}" ]; then
    wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
  fi
}

# Drive A: is a removable drive whose "disk" is the folder $WINEPREFIX/floppy-a: the
# tests of spanned sets and volume labels put a disk's files and its label (the file
# .windows-label) there. Wine reads a drive's type when its server starts, so a server
# started here for the change is ended again.
wine_floppy_setup() {
  # Wine reads the label once per server, so the drive holds the label of a first disk
  # of a spanned set when the server starts (tests/wine/ui_cases_extra.py, SpannedSet).
  [ -d "$WINEPREFIX/floppy-a" ] && printf 'PKBACK# 001' > "$WINEPREFIX/floppy-a/.windows-label"
  [ -L "$WINEPREFIX/dosdevices/a:" ] && return 0
  mkdir -p "$WINEPREFIX/floppy-a" "$WINEPREFIX/dosdevices"
  printf 'PKBACK# 001' > "$WINEPREFIX/floppy-a/.windows-label"
  ln -s "$WINEPREFIX/floppy-a" "$WINEPREFIX/dosdevices/a:"
  wine reg add 'HKLM\Software\Wine\Drives' /v a: /d floppy /f </dev/null >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# The dialogs' font, MS Sans Serif (which "Helv" stands for too), draws Chinese and
# Japanese names with the glyphs of WenQuanYi Micro Hei (fonts-wqy-microhei), linked to
# it as Windows links its CJK fonts; without the link Wine draws such characters as
# boxes. (Wine writes its own links of Tahoma and the other system fonts at every
# start.) Once per prefix.
wine_font_links() {
  grep -q '^"MS Sans Serif"=str(7):"wqy-microhei.ttc' "$WINEPREFIX/system.reg" 2>/dev/null && return 0
  [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || return 0
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' font
  for font in "MS Sans Serif" Helv; do
    wine reg add "$key" /v "$font" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f \
      </dev/null >/dev/null 2>&1 || true
  done
  wineserver -w >/dev/null 2>&1 || true
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$QVSFX_XVFB_PID" ]; then kill "$QVSFX_XVFB_PID" 2>/dev/null || true; fi
}
