#!/usr/bin/env bash
# The Makefile's configure step recovers by itself: after a configure that
# failed, and from a cache left without a build system, the next make
# configures afresh instead of failing for good.
set -u
unset MAKEFLAGS MAKELEVEL MFLAGS
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/orvane-make-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
dir="$work/lean"
fail() { echo "FAIL: $1"; [ -f "$work/out" ] && sed 's/^/  /' "$work/out"; exit 1; }
configure() { make -C "$src" --no-print-directory configure-lean LEAN_BUILD="$dir" "$@" >"$work/out" 2>&1; }

configure CMAKE_FLAGS=-DCMAKE_CXX_COMPILER=/nonexistent/c++ && fail "a bad compiler configured"
grep -q "configuring $dir failed" "$work/out" || fail "the failure is not reported"
[ -f "$dir/CMakeCache.txt" ] && fail "the failed configure left its cache"

configure || fail "the configure after a failed one failed"
[ -f "$dir/Makefile" ] || fail "no build system after the second configure"

# A cache with no build system, as an interrupted configure leaves it.
rm -f "$dir/Makefile"
configure || fail "a cache without a build system was not configured again"
[ -f "$dir/Makefile" ] || fail "no build system after configuring the half-made cache"

# Configured and unchanged: nothing is run again.
before="$(stat -c %Y "$dir/CMakeCache.txt")"
sleep 1
configure || fail "an up-to-date configure failed"
[ "$(stat -c %Y "$dir/CMakeCache.txt")" = "$before" ] || fail "an up-to-date tree was configured again"
echo "configure recovers"
