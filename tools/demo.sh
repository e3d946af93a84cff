#!/usr/bin/env bash
# Runs the last-callers door on the sample board, as a board would on node 1.
# In a terminal the sysop's view is drawn there. Without one the door gets a
# pseudo-terminal of its own (script), a key is typed for the closing prompt,
# and the final screen is printed from the screen dump; where script is
# missing it runs with no console at all.
set -u
build="${1:-build}"
build="$(cd "$build" 2>/dev/null && pwd)" || { echo "demo: no build directory ${1:-build}" >&2; exit 1; }
board="$build/sample-board"
door="$build/lastcall"
if [ ! -x "$door" ] || [ ! -f "$board/CONFIG.1" ]; then
  echo "demo: build first (make build): need $door and $board/CONFIG.1" >&2
  exit 1
fi
cd "$board" || exit 1
export ORVANE="$board"
# The sample caller's time is counted from 12:00:00; start the clock there so
# the demo never opens on an expired caller, whatever the hour.
export ORVANE_CLOCK="${ORVANE_CLOCK:-$(date +%Y-%m-%d)T12:00:00}"

if [ -t 0 ] && [ -t 1 ]; then
  ORVANE_CONSOLE=tty "$door" 1
  exit $?
fi

dump="$(mktemp /tmp/orvane-demo.XXXXXX)"
log="$(mktemp /tmp/orvane-demo-err.XXXXXX)"
trap 'rm -f "$dump" "$log"' EXIT
export ORVANE_SCREEN_DUMP="$dump"
if command -v script >/dev/null 2>&1; then
  printf -v cmd 'ORVANE_CONSOLE=tty ORVANE_SCREEN_ROWS=25 %q 1' "$door"
  { sleep 2; printf ' '; sleep 1; printf ' '; } |
    timeout 60 script -qec "$cmd" /dev/null >/dev/null 2>"$log"
  code=$?
else
  ORVANE_CONSOLE=none timeout 60 "$door" 1 </dev/null 2>"$log"
  code=$?
fi
if [ -s "$dump" ]; then
  # Text rows up to the blank line before the attribute rows, trailing blanks
  # and empty rows at the end dropped.
  sed '/^$/q' "$dump" | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
else
  cat "$log" >&2
fi
exit "$code"
