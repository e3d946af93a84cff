#!/bin/sh
# One telnet caller on the standard streams, as inetd or a systemd socket unit
# with Accept=yes hands the connection over. The caller gets the first free
# node of the range: the guest's DOOR32.SYS is copied for that node into a
# directory of this call alone, and the door reads it (the caller's time
# counts from the door's start). A node whose door still runs refuses the
# start before anything reaches the caller, and the next node is tried.
#
#   ORVANE       the board's directory (CONFIG.<node> of each node of the
#                range, string base, ORV-LIST.CFG)
#   ORVANE_NODES the nodes callers may get, e.g. 1-4 (default: ORVANE_NODE, 1)
#   ORVANE_BIN   where lastcall is (default /usr/local/bin)
#   ORVANE_GUEST the DOOR32.SYS describing the guest (default: beside this script)
set -eu
: "${ORVANE:=/srv/orvane}"
: "${ORVANE_NODES:=${ORVANE_NODE:-1}}"
: "${ORVANE_BIN:=/usr/local/bin}"
: "${ORVANE_GUEST:=$(dirname "$0")/guest-door32.sys}"
export ORVANE
export ORVANE_CONSOLE=none

case "$ORVANE_NODES" in
  *-*) first=${ORVANE_NODES%-*} last=${ORVANE_NODES#*-} ;;
  *) first=$ORVANE_NODES last=$ORVANE_NODES ;;
esac

call=$(mktemp -d "${TMPDIR:-/tmp}/orvane-call.XXXXXX")
trap 'rm -rf "$call"' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
cd "$ORVANE"

node=$first
while [ "$node" -le "$last" ]; do
  # Line 11 of the guest's file names the node; descriptor 0 (line 2) is the
  # caller's socket.
  sed "11s/^[0-9]*/$node/" "$ORVANE_GUEST" >"$call/DOOR32.SYS"
  status=0
  "$ORVANE_BIN/lastcall" --dropfile "$call/DOOR32.SYS" "$node" 2>"$call/notes" || status=$?
  if [ "$status" -eq 1 ] && grep -q "^Node $node is busy" "$call/notes"; then
    node=$((node + 1))
    continue
  fi
  cat "$call/notes" >&2
  exit "$status"
done
printf 'All nodes are busy; please call again later.\r\n'
exit 1
