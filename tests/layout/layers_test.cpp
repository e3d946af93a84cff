// The layers of the tree, read from the #include lines: util <- platform <-
// doorkit <- the door API <- lastcall, nothing running back up, and between
// the platform folders only the uses CODE-MAP.md names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {
namespace {

// Where a file sits: "util", "platform/<folder>", "doorkit", "door" (the door
// API, orvane/door*), "testing" (the door test kit, orvane/testing*),
// "lastcall", or empty outside the layers.
std::string LayerOf(const std::string& path) {
  const auto starts = [&](const std::string& head) { return path.rfind(head, 0) == 0; };
  if (starts("orvane/util/")) return "util";
  if (starts("orvane/platform/")) {
    // A file straight under platform/ belongs to no stand-in: "platform/".
    const size_t end = path.find('/', 16);
    return end == std::string::npos ? "platform/" : path.substr(7, end - 7);
  }
  if (starts("orvane/doorkit/")) return "doorkit";
  if (starts("orvane/testing")) return "testing";
  if (starts("orvane/door")) return "door";
  if (starts("lastcall/")) return "lastcall";
  return {};
}

// The platform folders that really use another one: the process end hands
// the sysop's terminal back and drains the lines; the lines' waits and drains
// give way to the end signals, a line on standard output stays off the
// console's terminal, and the output wait keeps off a flow that holds the PC's
// interrupts; the PC's UARTs and FOSSIL service stand on the lines.
const std::set<std::pair<std::string, std::string>> kPlatformUses = {
    {"dos", "console"}, {"dos", "line"}, {"line", "dos"},
    {"line", "console"}, {"line", "pc"}, {"pc", "line"},
};

// Why the include `target` is not allowed in `file`; nothing when it is.
std::optional<std::string> Forbidden(const std::string& file, const std::string& target) {
  const std::string from = LayerOf(file);
  const std::string to = LayerOf(target);
  if (to.empty()) return "it includes " + target + ", which is outside the kit's layers";
  const auto platform = [](const std::string& layer) { return layer.rfind("platform", 0) == 0; };
  const auto no = [&] { return std::optional<std::string>(from + " may not use " + to); };
  if (from == "util") return to == "util" ? std::nullopt : no();
  if (platform(from)) {
    if (to == "util" || to == from) return std::nullopt;
    if (!platform(to)) return no();
    const std::string a = from.substr(9), b = to.substr(9);
    return kPlatformUses.count({a, b}) ? std::nullopt : no();
  }
  if (from == "doorkit") {
    return to == "util" || platform(to) || to == "doorkit" ? std::nullopt : no();
  }
  if (from == "door") return to == "lastcall" || to == "testing" ? no() : std::nullopt;
  // The test kit stands on the door API; no door program is in it.
  if (from == "testing") return to == "lastcall" ? no() : std::nullopt;
  return std::nullopt;  // lastcall sits on top of everything
}

struct Include {
  std::string file;
  int line;
  std::string target;
  bool quoted;
};

// Every #include of the sources under orvane/ and lastcall/.
std::vector<Include> IncludesOfTree(const std::filesystem::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  for (const char* top : {"orvane", "lastcall"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::string text;
      std::smatch m;
      for (int number = 1; std::getline(in, text); ++number) {
        if (std::regex_search(text, m, kInclude)) {
          found.push_back({entry.path().lexically_relative(root).string(), number, m.str(2),
                           m.str(1) == "\""});
        }
      }
    }
  }
  return found;
}

TEST(Layers, TheRulesAllowTheArrowsDownAndRefuseTheOthers) {
  struct Case {
    const char* file;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"orvane/util/strings.cpp", "orvane/util/text.h", true},
      {"orvane/util/clock.cpp", "orvane/platform/dos/process.h", false},
      {"orvane/util/clock.cpp", "orvane/doorkit/core/kit.h", false},
      {"orvane/platform/pc/uart8250.cpp", "orvane/util/numbers.h", true},
      {"orvane/platform/pc/uart8250.cpp", "orvane/platform/pc/pc_hardware.h", true},
      {"orvane/platform/pc/uart8250.cpp", "orvane/platform/line/lines.h", true},
      {"orvane/platform/line/lines.cpp", "orvane/platform/pc/pc_hardware.h", true},
      {"orvane/platform/line/lines.cpp", "orvane/platform/dos/process.h", true},
      {"orvane/platform/line/lines.cpp", "orvane/platform/console/console.h", true},
      {"orvane/platform/dos/process.cpp", "orvane/platform/console/console.h", true},
      {"orvane/platform/dos/process.cpp", "orvane/platform/line/lines.h", true},
      {"orvane/platform/dos/process.cpp", "orvane/platform/pc/pc_hardware.h", false},
      {"orvane/platform/pc/fossil_service.cpp", "orvane/platform/dos/process.h", false},
      {"orvane/platform/pc/pc_hardware.cpp", "orvane/platform/console/screen.h", false},
      {"orvane/platform/console/console.cpp", "orvane/platform/line/lines.h", false},
      {"orvane/platform/console/console.cpp", "orvane/platform/dos/process.h", false},
      {"orvane/platform/console/console.cpp", "orvane/platform/pc/pc_hardware.h", false},
      {"orvane/platform/console/console.cpp", "orvane/doorkit/core/kit.h", false},
      {"orvane/doorkit/core/kit.cpp", "orvane/platform/console/screen.h", true},
      {"orvane/doorkit/core/kit.cpp", "orvane/door.h", false},
      {"orvane/doorkit/core/kit.cpp", "lastcall/totals.h", false},
      {"orvane/door.h", "orvane/doorkit/core/kit.h", true},
      {"orvane/door.h", "lastcall/totals.h", false},
      {"orvane/door.h", "orvane/testing.h", false},
      {"orvane/doorkit/core/kit.cpp", "orvane/testing/door_run.h", false},
      {"orvane/testing.h", "orvane/testing/door_run.h", true},
      {"orvane/testing/screen.h", "orvane/door/caller_screen.h", true},
      {"orvane/testing/door_run.cpp", "lastcall/totals.h", false},
      {"lastcall/main.cpp", "orvane/doorkit/core/startup.h", true},
      {"lastcall/main.cpp", "tests/support/board.h", false},
      {"orvane/doorkit/core/kit.cpp", "tests/support/board.h", false},
      {"orvane/doorkit/core/kit.cpp", "kit.h", false},
      {"orvane/platform/stand_in.cpp", "orvane/platform/line/lines.h", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> why = Forbidden(c.file, c.target);
    EXPECT_EQ(!why.has_value(), c.allowed)
        << c.file << " including " << c.target << (why ? ": " + *why : std::string());
  }
}

TEST(Layers, NoIncludeOfTheTreeRunsAgainstTheLayers) {
  const std::vector<Include> includes = IncludesOfTree(ORV_SOURCE_DIR);
  ASSERT_FALSE(includes.empty());
  for (const Include& inc : includes) {
    // Angle brackets are the system's and the libraries' headers; the kit's
    // own are quoted, written from the root.
    if (!inc.quoted) {
      EXPECT_TRUE(LayerOf(inc.target).empty())
          << inc.file << ":" << inc.line << " includes the kit's " << inc.target
          << " in angle brackets";
      continue;
    }
    const std::optional<std::string> why = Forbidden(inc.file, inc.target);
    EXPECT_FALSE(why.has_value()) << inc.file << ":" << inc.line << " includes " << inc.target
                                  << ": " << why.value_or("");
  }
}

}  // namespace
}  // namespace orv::test
