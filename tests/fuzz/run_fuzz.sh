#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for SECONDS each, one after the
# other, on a working corpus grown from the seeds in tests/fuzz/corpus/.
#   tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS
# Findings (crash-*, timeout-*, oom-*, leak-*) are kept in BUILD_DIR/findings;
# the exit code is 1 when any target found something.
set -uo pipefail

build=${1:?usage: run_fuzz.sh BUILD_DIR SECONDS}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
findings=$build/findings
mkdir -p "$findings"

failed=()
for seeds in "$here"/corpus/*/; do
  target=$(basename "$seeds")
  binary=$build/$target
  if [ ! -x "$binary" ]; then
    echo "fuzz: $target was not built" >&2
    failed+=("$target")
    continue
  fi
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  cp -n "$seeds"* "$corpus"/ 2>/dev/null || true
  log=$build/fuzz-$target.log
  echo "fuzz: $target for ${seconds}s"
  # Standard output and error of the target closed: the kit's stop messages
  # would drown the report, which libFuzzer and the sanitizers still write.
  if nice "$binary" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" >"$log" 2>&1; then
    grep -E "^stat::number_of_executed_units" "$log" | sed "s/^/fuzz: $target: /"
  else
    echo "fuzz: $target FOUND SOMETHING (see $log and $findings):" >&2
    grep -E 'ERROR|SUMMARY|property broken|^artifact|Test unit written' "$log" | head -20 >&2
    failed+=("$target")
  fi
done

# Targets built without seeds are a mistake too: every target has its corpus.
for binary in "$build"/*_fuzz; do
  [ -x "$binary" ] || continue
  target=$(basename "$binary")
  [ -d "$here/corpus/$target" ] || { echo "fuzz: $target has no seeds" >&2; failed+=("$target"); }
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all targets ran ${seconds}s without a finding"
