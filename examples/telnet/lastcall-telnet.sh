#!/bin/sh
# One telnet caller on the standard streams, as inetd or a systemd socket unit
# with Accept=yes hands the connection over: the guest's drop file is made
# afresh (the caller's time counts from now), then the door runs on the line
# the conversion prints.
#
#   ORVANE       the board's directory (CONFIG.<node>, string base, ORV-LIST.CFG)
#   ORVANE_NODE  the node this service stands for (default 1)
#   ORVANE_BIN   where lastcall and orvboard are (default /usr/local/bin)
#   ORVANE_GUEST the DOOR32.SYS describing the guest (default: beside this script)
set -eu
: "${ORVANE:=/srv/orvane}"
: "${ORVANE_NODE:=1}"
: "${ORVANE_BIN:=/usr/local/bin}"
: "${ORVANE_GUEST:=$(dirname "$0")/guest-door32.sys}"
export ORVANE
export ORVANE_CONSOLE=none
cd "$ORVANE"
# Prints ORVANE_COM<port>=fd:0,telnet: descriptor 0 is the caller's socket.
line=$("$ORVANE_BIN/orvboard" door32 "$ORVANE_GUEST" "$ORVANE" --node "$ORVANE_NODE")
exec env $line "$ORVANE_BIN/lastcall" "$ORVANE_NODE"
