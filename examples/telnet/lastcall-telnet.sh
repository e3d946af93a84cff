#!/bin/sh
# One telnet caller on the standard streams, as inetd or a systemd socket unit
# with Accept=yes hands the connection over. The caller gets the first free
# node of the range: the guest's DOOR32.SYS is copied for that node into a
# directory of this call alone, and the door reads it (the caller's time
# counts from the door's start). A node whose door refuses the start (busy,
# or its files missing) is passed over before anything reaches the caller,
# and the next node is tried.
#
#   ORVANE       the board's directory (CONFIG.<node> of each node of the
#                range, string base, ORV-LIST.CFG)
#   ORVANE_NODES the nodes callers may get, e.g. 1-4 (default: ORVANE_NODE,
#                else every node the board has a CONFIG.<node> for)
#   ORVANE_BIN   where lastcall is (default /usr/local/bin)
#   ORVANE_GUEST the DOOR32.SYS describing the guest (default: beside this script)
#   ORVANE_LOG   the service's log: the kit's notes and errors and the nodes
#                passed over (default: lastcall-telnet.log in ORVANE)
#
# Under inetd standard error is the caller's connection, so nothing meant for
# the sysop goes there: it goes to the log, and to the system log (the
# journal, the console) where `logger` is installed.
set -eu
: "${ORVANE:=/srv/orvane}"
: "${ORVANE_BIN:=/usr/local/bin}"
: "${ORVANE_GUEST:=$(dirname "$0")/guest-door32.sys}"
: "${ORVANE_LOG:=$ORVANE/lastcall-telnet.log}"
export ORVANE
export ORVANE_CONSOLE=none

if ! { : >>"$ORVANE_LOG"; } 2>/dev/null; then
  unwritable=$ORVANE_LOG
  ORVANE_LOG=/dev/null
fi
exec 2>>"$ORVANE_LOG"

say() {
  printf '%s lastcall-telnet[%s]: %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$$" "$*" >&2
  if command -v logger >/dev/null 2>&1; then
    logger -t lastcall-telnet -p daemon.notice -- "$*" 2>/dev/null || :
  fi
}

# What the caller reads when the service cannot serve the call.
turn_away() {
  printf '%s\r\n' "$1"
  exit 1
}

[ -z "${unwritable:-}" ] || say "cannot write the log $unwritable; notes go to the system log only"

# The nodes to offer, one a line.
range=${ORVANE_NODES:-${ORVANE_NODE:-}}
if [ -n "$range" ]; then
  case "$range" in
    *-*) first=${range%%-*} last=${range#*-} ;;
    *) first=$range last=$range ;;
  esac
  case "$first:$last" in
    [1-9]*:[1-9]*) ;;
    *) first= ;;
  esac
  case "$first$last" in
    '' | *[!0-9]*) first= ;;
  esac
  if [ -z "$first" ] || [ "$first" -gt "$last" ] || [ "$last" -gt 225 ]; then
    say "ORVANE_NODES is '$range': not a node or a range of nodes from 1 to 225, such as 1-4"
    turn_away "This door is not set up; please call again later."
  fi
  nodes=$(seq "$first" "$last")
else
  nodes=$(for config in "$ORVANE"/[Cc][Oo][Nn][Ff][Ii][Gg].*; do
    n=${config##*.}
    case "$n" in '' | *[!0-9]*) continue ;; esac
    [ "$n" -ge 1 ] && [ "$n" -le 225 ] && echo "$n"
  done | sort -n)
  if [ -z "$nodes" ]; then
    say "no CONFIG.<node> in $ORVANE: no node to serve"
    turn_away "This door is not set up; please call again later."
  fi
fi

call=$(mktemp -d "${TMPDIR:-/tmp}/orvane-call.XXXXXX")
trap 'rm -rf "$call"' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
cd "$ORVANE"

# The kit's lines as they come, each with the node it was said on.
notes() {
  while IFS= read -r line || [ -n "$line" ]; do say "node $node: $line"; done
}

for node in $nodes; do
  set -- "$ORVANE"/[Cc][Oo][Nn][Ff][Ii][Gg]."$node"
  if [ ! -f "$1" ]; then
    say "node $node: no CONFIG.$node in $ORVANE; passed over"
    continue
  fi
  # Line 11 of the guest's file names the node; descriptor 0 (line 2) is the
  # caller's socket.
  sed "11s/^[0-9]*/$node/" "$ORVANE_GUEST" >"$call/DOOR32.SYS"
  {
    status=0
    "$ORVANE_BIN/lastcall" --dropfile "$call/DOOR32.SYS" "$node" 2>&1 >&3 3>&- || status=$?
    echo "$status" >"$call/status"
  } 3>&1 | notes
  status=$(cat "$call/status")
  # Exit code 9: another door holds the node; 1: a start the door refused
  # before the caller saw anything (the kit said why above). Either way the
  # next node is tried.
  case "$status" in
    9 | 1) continue ;;
  esac
  exit "$status"
done
say "no free node among: $(echo $nodes)"
turn_away "All nodes are busy; please call again later."
