#!/usr/bin/env bash
# A door's _cp437 text is converted when the door is compiled: the text CP437
# has compiles, a letter it lacks (or text that is not UTF-8) fails there.
#   cp437_literal_check.sh COMPILER SOURCE_DIR
set -uo pipefail
cxx="$1"
src="$2"
file="$src/tests/api/doors/cp437_check.cpp"
compile() {
  "$cxx" -std=c++20 -fsyntax-only -I"$src" -DCP437_CASE="$1" "$file" 2>&1
}
status=0
if ! out="$(compile 0)"; then
  printf '%s\n' "$out" >&2
  echo "FAIL: the text CP437 has does not compile" >&2
  status=1
fi
check() {
  local n="$1" reason="$2"
  if out="$(compile "$n")"; then
    echo "FAIL: case $n compiled" >&2
    status=1
  elif ! grep -q "$reason" <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "FAIL: case $n failed, but not for $reason" >&2
    status=1
  fi
}
check 1 NoCp437LetterForThisCharacter
check 2 NoCp437LetterForThisCharacter
check 3 TextIsNotUtf8
exit $status
