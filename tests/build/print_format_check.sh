#!/usr/bin/env bash
# Door::Print's format is checked when the door is compiled: the fitting
# calls compile, each that does not fit fails in fmt's format check.
#   print_format_check.sh COMPILER SOURCE_DIR
set -uo pipefail
cxx="$1"
src="$2"
file="$src/tests/api/doors/format_check.cpp"
compile() {
  "$cxx" -std=c++20 -fsyntax-only -I"$src" -DFORMAT_CASE="$1" "$file" 2>&1
}
status=0
if ! out="$(compile 0)"; then
  printf '%s\n' "$out" >&2
  echo "FAIL: the fitting formats do not compile" >&2
  status=1
fi
for n in 1 2 3; do
  if out="$(compile "$n")"; then
    echo "FAIL: case $n compiled" >&2
    status=1
  elif ! grep -q "format_string_checker" <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "FAIL: case $n failed, but not on its format" >&2
    status=1
  fi
done
exit $status
