#!/usr/bin/env bash
# Runs every benchmark built under bench/ (Google Benchmark executables).
set -euo pipefail
build=${1:-build}
status=0
for src in bench/*.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  if [ -x "$build/$name" ]; then
    echo "== $name"
    "$build/$name" || status=1
  fi
done
exit $status
