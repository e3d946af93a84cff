#!/usr/bin/env bash
# Remakes the README's picture of the sample listing: the sample board as a
# socket node, the door run with a caller on its standard streams who presses
# a key at the closing prompt, the final screen dump drawn as SVG. The
# picture is the same on every run: the clock is fixed, and so is the heap
# figure of the status display (ORVANE_STATUS_HEAP), which moves otherwise.
set -eu
build="$(cd "${1:-build}" && pwd)"
out="${2:-docs/sample-listing.svg}"
source_board="$(cd "$(dirname "$0")/.." && pwd)/examples/board/board.txt"
work="$(mktemp -d /tmp/orvane-shot.XXXXXX)"
trap 'exec 3>&-; rm -rf "$work"' EXIT

clock=2026-12-22T21:30:00
sed 's/^BaudRate = 0$/BaudRate = 19200/' "$source_board" >"$work/board.txt"
ORVANE_CLOCK=$clock "$build/orvboard" build "$work/board.txt" "$work/board"

# The caller's key waits in a fifo held open here, so the door never sees the
# line close before it has ended by itself.
mkfifo "$work/keys"
exec 3<>"$work/keys"
printf 'x' >&3
(cd "$work/board" &&
  ORVANE="$work/board" ORVANE_COM1=stdio ORVANE_CONSOLE=none ORVANE_SCREEN_ROWS=25 \
    ORVANE_CLOCK=$clock ORVANE_STATUS_HEAP=512 ORVANE_SCREEN_DUMP="$work/screen.dump" \
    timeout 30 "$build/lastcall" 1 <"$work/keys" >/dev/null)
exec 3>&-

"$build/orvboard" screenshot "$work/screen.dump" "$out"
echo "screenshot: $out"
