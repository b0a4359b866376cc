#!/usr/bin/env bash
# The Windows qvsfx-make under Wine, interrupted: Wine turns SIGINT into the console's
# Ctrl-C event, and the builder's handler must remove its temporary file (the output
# stays as it was). The stub is a named pipe that this script holds open and never
# writes, so the builder waits in the middle of its output until the event comes. Every
# wait is bounded. Exit status 77 when Wine is missing (ctest counts it skipped).
# usage: make_wine_interrupt_test.sh QVSFX_MAKE_EXE WINE_RUN
set -euo pipefail
make_exe=$1 wine_run=$2
command -v wine >/dev/null 2>&1 || { echo "skipped: wine not available"; exit 77; }
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir src && echo hello > src/a.txt && echo previous > out.exe
mkfifo stub.fifo
exec 3<>stub.fifo
temporary() { ls | grep -i '^qvm.*\.tmp$' || true; }

# Job control: a background job of a script would otherwise start with SIGINT ignored.
set -m
"$wine_run" "$make_exe" -q --stub stub.fifo -o out.exe src 2>err.txt &
pid=$!
set +m
for _ in $(seq 150); do [ -n "$(temporary)" ] && break; sleep 0.1; done
[ -n "$(temporary)" ] || { cat err.txt; echo "FAILED: no temporary file appeared"; exit 1; }
kill -INT "$pid"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAILED: qvsfx-make.exe did not end after Ctrl-C"; exit 1; fi
pid=""
[ -z "$(temporary)" ] || { echo "FAILED: the temporary file $(temporary) was left"; exit 1; }
[ "$(cat out.exe)" = previous ] || { echo "FAILED: out.exe changed"; exit 1; }
echo "passed: Ctrl-C removed the temporary file"
