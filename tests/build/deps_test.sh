#!/usr/bin/env bash
# tools/deps.sh against stand-ins for dpkg-query, apt-get, sudo and id: only
# what is missing is installed, apt-get update runs once and only then, sudo
# is used when not root, and a failure is not hidden.
set -u
deps="$(cd "$(dirname "$0")/../.." && pwd)/tools/deps.sh"
work="$(mktemp -d /tmp/orvane-deps-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Installed: the packages named in $INSTALLED.
for p in $INSTALLED; do [ "$p" = "${!#}" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
STUB
cat >"$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$CALLS"
[ "${APT_FAILS:-}" = "$1" ] && exit 100
exit 0
STUB
cat >"$bin/id" <<'STUB'
#!/usr/bin/env bash
echo "$FAKE_UID"
STUB
cat >"$bin/sudo.stub" <<'STUB'
#!/usr/bin/env bash
echo "sudo" >>"$CALLS"
exec "$@"
STUB
chmod +x "$bin"/*

all_test="g++ make cmake pkg-config python3 libfmt-dev libsqlite3-dev libpq-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev socat postgresql"
failures=0
# check NAME LIST UID SUDO(yes|no) INSTALLED EXPECTED_EXIT EXPECTED_CALLS [APT_FAILS]
check() {
  local name="$1" list="$2" uid="$3" sudo="$4" installed="$5" want_code="$6" want_calls="$7"
  rm -f "$bin/sudo" "$work/calls"
  touch "$work/calls"
  [ "$sudo" = yes ] && ln -s "$bin/sudo.stub" "$bin/sudo"
  PATH="$bin" CALLS="$work/calls" FAKE_UID="$uid" INSTALLED="$installed" APT_FAILS="${8:-}" \
    "$bin/bash" "$deps" "$list" >"$work/out" 2>&1 </dev/null
  local code=$?
  local calls
  calls="$(cat "$work/calls")"
  if [ "$code" != "$want_code" ] || [ "$calls" != "$want_calls" ]; then
    echo "FAIL $name: exit $code (wanted $want_code)"
    echo "  calls:  ${calls//$'\n'/ | }"
    echo "  wanted: ${want_calls//$'\n'/ | }"
    sed 's/^/  out: /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

inst="apt-get install -y -qq --no-install-recommends"
check "nothing missing: no apt-get at all" test 0 no "$all_test" 0 ""
check "demo list ignores the test packages" demo 0 no "g++ make cmake pkg-config python3 libfmt-dev libsqlite3-dev libpq-dev" 0 ""
check "root installs only the missing ones, one update first" test 0 no \
  "g++ make cmake pkg-config python3 libfmt-dev libsqlite3-dev libpq-dev libgtest-dev libgmock-dev libbenchmark-dev" 0 \
  "apt-get update -qq [DEBIAN_FRONTEND=noninteractive]
$inst libvterm-dev socat postgresql [DEBIAN_FRONTEND=noninteractive]"
check "not root: through sudo" demo 1000 yes "g++ make pkg-config python3 libfmt-dev libsqlite3-dev libpq-dev" 0 \
  "sudo
apt-get update -qq [DEBIAN_FRONTEND=noninteractive]
sudo
$inst cmake [DEBIAN_FRONTEND=noninteractive]"
check "not root and no sudo: says so, installs nothing" demo 1000 no "g++ make" 1 ""
check "a failed install is a failed step" demo 0 no "g++ make cmake pkg-config libfmt-dev libsqlite3-dev libpq-dev" 100 \
  "apt-get update -qq [DEBIAN_FRONTEND=noninteractive]
$inst python3 [DEBIAN_FRONTEND=noninteractive]" install
check "an unknown list is wrong usage" tests 0 no "" 2 ""
exit $((failures > 0))
