#!/usr/bin/env bash
# The demo with no terminal: it ends by itself, with exit 0, and prints the
# final screen of the listing (header, calls, legend).
set -u
build="$1"
out="$(cd "$(dirname "$0")/../.." && tools/demo.sh "$build" </dev/null 2>&1)"
code=$?
fail() { echo "demo test: $1"; echo "$out"; exit 1; }
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "ORVANE Last Callers" <<<"$out" || fail "no listing header"
grep -q "^Baud N Name" <<<"$out" || fail "no column header"
grep -q "Lost Carrier$" <<<"$out" || fail "no legend at the end"
grep -q "Usertime expired" <<<"$out" && fail "the caller's time had run out"
echo "demo ended with the final screen"
