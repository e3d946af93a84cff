#!/usr/bin/env bash
# Every C++ example of docs/door-api.md compiles as a door author would
# write it: each block in a function of its own (a block with its own main
# as it stands), after the few names the examples take as given. Errors
# name the page's own lines.
#   door_api_examples_check.sh COMPILER SOURCE_DIR
set -uo pipefail
cxx="$1"
src="$2"
doc="$src/docs/door-api.md"
unit="$(mktemp --suffix=.cpp)"
trap 'rm -f "$unit"' EXIT
{
  cat <<'PRELUDE'
#include <orvane/door.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// What the examples take as given: the door's own values and helpers.
inline std::string player, typed_line, name, old_line;
inline int points = 0, count = 0;
inline std::vector<orv::MenuItem> names;
void MoveUp();
void Drop(const orv::Key&);
void Do(size_t);
void Save(const std::string&);
std::vector<std::string> LoadProfile(const std::string&);
void SaveProfile(const std::string&, const std::vector<std::string>&);
PRELUDE
  awk -v doc="$doc" '
    function flush() {
      if (body ~ /int main\(/) {
        printf "#line %d \"%s\"\n%s", start, doc, body
      } else if (body ~ /orv::Door door\(/) {
        printf "int Example%d(int argc, char** argv) {\n#line %d \"%s\"\n%sreturn 0;\n}\n", n, start, doc, body
      } else {
        printf "int Example%d(orv::Door& door) {\n#line %d \"%s\"\n%sreturn 0;\n}\n", n, start, doc, body
      }
    }
    /^```cpp$/ { inside = 1; n++; start = NR + 1; body = ""; next }
    /^```$/ && inside { inside = 0; flush(); next }
    inside { body = body $0 "\n" }
    END { if (n == 0) { print "#error no C++ example found in the page" } }
  ' "$doc"
} >"$unit"
if ! out="$("$cxx" -std=c++20 -fsyntax-only -I"$src" "$unit" 2>&1)"; then
  printf '%s\n' "$out" >&2
  echo "FAIL: an example of docs/door-api.md does not compile" >&2
  exit 1
fi
echo "$(grep -c '^```cpp$' "$doc") examples of docs/door-api.md compile"
