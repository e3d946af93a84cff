// CODE-MAP.md against the tree: every path it names is there, and every source
// file of orvane/ has its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// The build supplies the root, so the test doesn't depend on the folder it is run from.
const fs::path kRoot = ORV_SOURCE_DIR;

// The slash is required: "orvane/x" counts, a bare "orvane" doesn't. A new top folder must be
// added here, or paths below it are not checked.
bool FromTop(const std::string& path) {
  static const std::regex kTop(R"(^(orvane|lastcall|tools|tests|bench|examples|docs|cmake)/)");
  return std::regex_search(path, kTop);
}

// "a/b.{cpp,h}" is a/b.cpp and a/b.h; anything else is itself.
std::vector<std::string> Expand(const std::string& name) {
  static const std::regex kAlternatives(R"(^(.*)\{([\w,]+)\}$)");
  std::smatch m;
  if (!std::regex_match(name, m, kAlternatives)) return {name};
  std::vector<std::string> out;
  std::string rest = m.str(2);
  // For "cpp,h" the turns begin at 0 and 4; after the last one, at is one past the size and the
  // loop ends. The "<=" lets an empty alternative after a trailing comma still come out.
  for (size_t at = 0; at <= rest.size();) {
    const size_t comma = std::min(rest.find(',', at), rest.size());
    out.push_back(m.str(1) + rest.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// The line number is kept for the failure message.
struct Named {
  int line;
  std::string path;
};

// The paths the map names: in backticks from the root, a bare file name in
// backticks after one (in that one's folder; an indented line's in its
// entry's), and the file names a `tests/<area>/` line lists outside its
// parentheses (a name may carry a folder below the area's).
std::vector<Named> PathsNamedBy(std::istream& map) {
  static const std::regex kQuoted("`([^`]+)`");
  static const std::regex kFileName(R"(^[\w.-]+\.(h|cpp|sh|cmake|md)$|^[\w.-]+\.\{[\w,]+\}$)");
  static const std::regex kAreaLine(R"(^- `(tests/\w+/)`: (.*)$)");
  // The closing \b keeps "h" from matching the start of a longer ending such as "hpp".
  static const std::regex kBareName(R"([\w-]+(?:/[\w-]+)*\.(?:\{[\w,]+\}|(?:cpp|h|sh|cmake)\b))");
  static const std::regex kParenthesised(R"(\([^()]*\))");
  std::vector<Named> named;
  std::string text;
  std::string entry_folder;
  for (int number = 1; std::getline(map, text); ++number) {
    const bool indented = text.rfind("  ", 0) == 0;
    std::string folder = indented ? entry_folder : "";
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kQuoted);
         it != std::sregex_iterator(); ++it) {
      const std::string token = (*it)[1];
      // Patterns (`tests/<area>/`, `tests/e2e_*`) and commands are no paths.
      if (token.find_first_of("<* ") != std::string::npos) continue;
      std::string path;
      if (FromTop(token)) {
        path = token;
        // A folder keeps its closing slash and a file gives its parent folder, so a later bare
        // name can simply be appended.
        folder = token.back() == '/' ? token : fs::path(token).parent_path().string() + "/";
      } else if (!folder.empty() && std::regex_match(token, kFileName)) {
        path = folder + token;
      } else {
        // Neither a path from the root nor a file name with a folder to belong to: the folder
        // stays as it was.
        continue;
      }
      for (const std::string& one : Expand(path)) named.push_back({number, one});
    }
    // Indented lines leave this alone, so several of them can share one entry. A line that isn't
    // indented and names no path, even an empty one, clears it.
    if (!indented) entry_folder = folder;
    std::smatch area;
    if (std::regex_match(text, area, kAreaLine)) {
      // Notes go first, so a file mentioned in passing isn't taken as listed. The pattern matches
      // innermost pairs only.
      const std::string listed = std::regex_replace(area.str(2), kParenthesised, "");
      for (auto it = std::sregex_iterator(listed.begin(), listed.end(), kBareName);
           it != std::sregex_iterator(); ++it) {
        // The match begins after the backtick, so the character before it tells a quoted name from
        // a bare one.
        if ((*it).position() > 0 && listed[(*it).position() - 1] == '`') continue;  // seen above
        for (const std::string& one : Expand(area.str(1) + (*it).str())) {
          named.push_back({number, one});
        }
      }
    }
  }
  return named;
}

TEST(CodeMap, ReadsPathsFromEntriesTablesAndTestAreaLines) {
  std::istringstream map(
      "- `orvane/util/clock.{cpp,h}`: the clock\n"
      "- `orvane/platform/line/tcp_connect.cpp`, `tcp_connect_internal.h`: TCP\n"
      "| `line/` | `pc/` | a use, not a path from the root |\n"
      "- `ORVANE_COM<n>` and `util/text.h` are not paths of the tree\n"
      "- `tests/util/`: text_test.cpp (a note naming other.cpp), hex_range_test.cpp, fix.{cpp,h}\n"
      "  - `fix_more.cpp`: in the folder of the entry above\n");
  std::vector<std::string> paths;
  for (const Named& n : PathsNamedBy(map)) paths.push_back(std::to_string(n.line) + " " + n.path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "1 orvane/util/clock.cpp", "1 orvane/util/clock.h",
                       "2 orvane/platform/line/tcp_connect.cpp",
                       "2 orvane/platform/line/tcp_connect_internal.h",
                       "5 tests/util/", "5 tests/util/text_test.cpp",
                       "5 tests/util/hex_range_test.cpp", "5 tests/util/fix.cpp",
                       "5 tests/util/fix.h", "6 tests/util/fix_more.cpp"}));
}

// Covers files and folders alike, and goes on after a miss so that one run shows all wrong lines.
TEST(CodeMap, EveryPathItNamesIsInTheTree) {
  std::ifstream map(kRoot / "CODE-MAP.md");
  ASSERT_TRUE(map) << "no CODE-MAP.md at the root";
  for (const Named& n : PathsNamedBy(map)) {
    EXPECT_TRUE(fs::exists(kRoot / n.path)) << "CODE-MAP.md:" << n.line << " names " << n.path;
  }
}

// The opposite direction: from the tree to the map, for .h and .cpp files at any depth below
// orvane/.
TEST(CodeMap, EverySourceFileOfTheKitHasItsLine) {
  std::ifstream map(kRoot / "CODE-MAP.md");
  // Without the map the set would be empty and every file reported; stopping here gives one
  // failure.
  ASSERT_TRUE(map);
  std::set<std::string> named;
  for (const Named& n : PathsNamedBy(map)) named.insert(n.path);
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "orvane")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // Made relative to the root, since the map's names are written that way and the set compares
    // them as text.
    const std::string path = entry.path().lexically_relative(kRoot).string();
    EXPECT_TRUE(named.count(path)) << path << " has no line in CODE-MAP.md";
  }
  for (const auto& entry : fs::directory_iterator(kRoot / "orvane" / "platform")) {
    if (!entry.is_directory()) continue;
    // The slash is needed for the lookup, as PathsNamedBy keeps it on folders. Only the direct
    // subfolders of platform are asked for, and a line for a file inside one doesn't stand for the
    // folder.
    const std::string folder = entry.path().lexically_relative(kRoot).string() + "/";
    EXPECT_TRUE(named.count(folder)) << folder << " has no line in CODE-MAP.md saying what it stands in for";
  }
}

}  // namespace
}  // namespace orv::test
