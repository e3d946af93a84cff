#!/usr/bin/env bash
# The README's quick-start block as a new sysop types it on a machine without
# make: its first command must need no make and must install make (with the
# rest that is missing), against stand-ins for dpkg-query and apt-get. The
# packages the text names beside it are those tools/deps.sh installs.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/orvane-quick-start-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The commands of the first shell block after "## Quick start", comments off.
block="$(awk '/^## Quick start/ {on = 1; next}
              on && /^```/ {if (inside) exit; inside = 1; next}
              inside {sub(/[[:space:]]*#.*/, ""); if ($0 != "") print}' "${README:-$root/README.md}")"
[ -n "$block" ] || fail "no quick-start block in README.md"
first="$(printf '%s\n' "$block" | head -n 1)"
case "$first" in
  make | make\ *) fail "the block starts with make, which a fresh machine lacks: $first" ;;
esac

bin="$work/bin"
mkdir -p "$bin"
for tool in bash env grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Everything is installed but make.
[ "${!#}" = make ] && exit 1
printf 'install ok installed'
STUB
cat >"$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$bin/id" <<'STUB'
#!/usr/bin/env bash
echo 0
STUB
chmod +x "$bin"/*
touch "$work/calls"
read -r -a words <<<"$first"
if [ ! -x "$root/${words[0]}" ]; then
  fail "the first command is not a program of the tree: $first"
else
  (cd "$root" && PATH="$bin" CALLS="$work/calls" "$bin/bash" "${words[@]}" >"$work/out" 2>&1 </dev/null) ||
    fail "the first command failed: $first: $(cat "$work/out")"
  grep -q "^apt-get install .* make\$" "$work/calls" ||
    fail "the first command did not install make: $(cat "$work/calls")"
fi

# Every package of the demo list is named in the text (libfmt-dev was not).
text="$(awk '/^## Quick start/ {on = 1; next} on && /^## / {exit} on' "${README:-$root/README.md}")"
demo="$(sed -n 's/^demo_packages=(\(.*\))$/\1/p' "$root/tools/deps.sh")"
[ -n "$demo" ] || fail "no demo_packages in tools/deps.sh"
for p in $demo; do
  case "$p" in
    g++) continue ;;  # "a C++ compiler"
  esac
  printf '%s' "$text" | grep -qi -- "$p" || fail "the quick start does not name the package $p"
done

[ "$failures" -eq 0 ] && echo "ok   the quick start works without make and names its packages"
exit $((failures > 0))
