#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
#   tools/deps.sh demo   the door and orvboard: a compiler, make, CMake, pkg-config
#   tools/deps.sh test   all of that, and what the tests and benchmarks use
#   tools/deps.sh fuzz   all of that, and clang++ with the fuzzer runtime
# Uses sudo when not root; runs `apt-get update` once, and only when
# something is missing. Where there is no dpkg it only says what it needs.
set -euo pipefail

# The store is an SQLite file, or a table on a PostgreSQL server (libpq).
demo_packages=(g++ make cmake pkg-config python3 libfmt-dev libsqlite3-dev libpq-dev)
# The store's tests start a PostgreSQL server of their own (postgresql).
test_packages=("${demo_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
               socat postgresql)
# The fuzz targets need clang++ and its fuzzer and sanitizer runtimes.
fuzz_packages=("${test_packages[@]}" clang libclang-rt-14-dev)

case "${1:-test}" in
  demo) wanted=("${demo_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  fuzz) wanted=("${fuzz_packages[@]}") ;;
  *) echo "usage: tools/deps.sh [demo|test|fuzz]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "deps: no dpkg/apt-get here; make sure these (or their equivalents) are installed:" \
       "${wanted[*]}" >&2
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps: missing ${missing[*]}, and not root and no sudo: install them first" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# dpkg's pages of unpacking lines are shown only when the install fails.
code=0
out="$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends "${missing[@]}" </dev/null 2>&1)" || code=$?
if [ "$code" -ne 0 ]; then
  printf '%s\n' "$out" >&2
  echo "deps: installing ${missing[*]} failed (apt-get exit $code)" >&2
  exit "$code"
fi
echo "deps: installed ${missing[*]}"
