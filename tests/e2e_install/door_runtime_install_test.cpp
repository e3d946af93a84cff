// A door built against the install carries the C++ runtime and {fmt} inside,
// as lastcall does, through the CMake package and through pkg-config alike;
// a door author who wants the shared runtime can still have it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_install/install_support.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

const std::string kExample = std::string(ORV_SOURCE_DIR) + "/examples/hello_door";

class DoorRuntimeInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir;
    const RunResult r = Tool(ORV_CMAKE_BIN, {"--install", ORV_BINARY_DIR, "--prefix", Prefix()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  static std::string Prefix() { return work_->Path() + "/prefix"; }
  static std::string Work() { return work_->Path(); }

  // The shared libraries a program asks the dynamic linker for.
  static std::set<std::string> Needed(const std::string& program) {
    const RunResult r = Tool(ORV_READELF_BIN, {"-d", program});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> needed;
    const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), entry), end; it != end; ++it) {
      needed.insert((*it)[1].str());
    }
    return needed;
  }
  static bool NeedsOneOf(const std::set<std::string>& needed, const std::string& stem) {
    for (const std::string& name : needed) {
      if (name.rfind(stem, 0) == 0) return true;
    }
    return false;
  }

  // The example built through the package; `extra` is given to the configure.
  static std::string BuildWithPackage(const std::string& name, std::vector<std::string> extra,
                                      const std::string& example = "hello_door") {
    const std::string build = Work() + "/" + name;
    std::vector<std::string> args = {"-S",
                                     std::string(ORV_SOURCE_DIR) + "/examples/" + example,
                                     "-B",
                                     build,
                                     "-DCMAKE_PREFIX_PATH=" + Prefix(),
                                     std::string("-DCMAKE_CXX_COMPILER=") + ORV_CXX_COMPILER};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = Tool(ORV_CMAKE_BIN, args);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    r = Tool(ORV_CMAKE_BIN, {"--build", build});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return build + "/" + example;
  }

  // The example built with what pkg-config gives; `define` set before it;
  // `wholly_static`: through orvane-doorkit-static.
  static std::string BuildWithPkgConfig(const std::string& name, std::vector<std::string> define,
                                        bool wholly_static = false) {
    const std::map<std::string, std::string> env = {
        {"PKG_CONFIG_PATH", Prefix() + "/" + ORV_INSTALL_LIBDIR + "/pkgconfig"}};
    define.insert(define.end(), {"--cflags", "--libs",
                                 wholly_static ? "orvane-doorkit-static" : "orvane-doorkit"});
    const RunResult flags = Tool(ORV_PKG_CONFIG_BIN, define, env);
    EXPECT_EQ(flags.exit_code, 0) << flags.err;
    EXPECT_EQ(flags.out.find("-lfmt"), std::string::npos) << flags.out;
    const std::string words_out = flags.out;
    const std::string door = Work() + "/" + name;
    std::vector<std::string> args = {kExample + "/main.cpp", "-o", door};
    std::istringstream words(words_out);
    for (std::string word; words >> word;) args.push_back(word);
    const RunResult compiled = Tool(ORV_CXX_COMPILER, args);
    EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
    return door;
  }

  static TempDir* work_;
};

TempDir* DoorRuntimeInstall::work_ = nullptr;

TEST_F(DoorRuntimeInstall, DoorsCarryTheRuntimeAndFmtUnlessTheAuthorTurnsItOff) {
  struct Case {
    const char* what;
    bool package;                   // the CMake package, else pkg-config
    std::vector<std::string> turn;  // what turns the static runtime off
    bool shared_runtime;
  };
  const Case cases[] = {
      {"package", true, {}, false},
      {"package, shared runtime", true, {"-DORVANE_DOORKIT_STATIC_RUNTIME=OFF"}, true},
      {"pkg-config", false, {}, false},
      {"pkg-config, shared runtime", false, {"--define-variable=runtime="}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string name = "door" + std::to_string(i);
    const std::string door =
        c.package ? BuildWithPackage(name, c.turn) : BuildWithPkgConfig(name, c.turn);
    ASSERT_TRUE(PathExists(door));
    const std::set<std::string> needed = Needed(door);
    ASSERT_TRUE(NeedsOneOf(needed, "libc.so")) << "no dynamic section read";
    EXPECT_FALSE(NeedsOneOf(needed, "libfmt")) << "{fmt} is a shared library of the door";
#ifdef ORV_SANITIZED
    // A sanitizer build keeps the shared runtime for its own.
    (void)c.shared_runtime;
#else
#ifdef ORV_STATIC_DOORS
    const bool shared_runtime = c.shared_runtime;
#else
    // A kit built with the shared runtime gives its doors the same.
    const bool shared_runtime = true;
#endif
    EXPECT_EQ(NeedsOneOf(needed, "libstdc++"), shared_runtime);
    // The hello door uses no store: with the kit's own link it loads no SQLite
    // and no libpq.
    if (!shared_runtime) {
      EXPECT_FALSE(NeedsOneOf(needed, "libsqlite3")) << "a door without a store loads SQLite";
      EXPECT_FALSE(NeedsOneOf(needed, "libpq")) << "a door without a store loads libpq";
    }
#endif
  }
}

// A door author may link the door wholly static, through either way: no
// interpreter, no library asked for, and it starts as the door linked the
// usual way does (here: no board to run on, the same refusal).
TEST_F(DoorRuntimeInstall, ADoorLinkedWhollyStaticStartsAsTheOtherDoes) {
#if defined(ORV_SANITIZED) || !defined(ORV_STATIC_DOORS)
  GTEST_SKIP() << "a sanitizer build, or one with the shared runtime, has no static door";
#else
  const std::string usual = BuildWithPackage("usual", {});
  const std::string doors[] = {BuildWithPackage("static-package", {"-DORVANE_DOORKIT_STATIC=ON"}),
                               BuildWithPkgConfig("static-pkg-config", {}, true)};
  RunOptions o;
  o.env = {{"ORVANE", Work() + "/no-board"}, {"ORVANE_CONSOLE", "none"}};
  o.args = {"1"};
  const RunResult want = RunProgram(usual, o);
  ASSERT_NE(want.exit_code, 0) << want.out << want.err;
  for (const std::string& door : doors) {
    SCOPED_TRACE(door);
    ASSERT_TRUE(PathExists(door));
    const RunResult headers = Tool(ORV_READELF_BIN, {"-h", "-l", door});
    EXPECT_EQ(headers.out.find("INTERP"), std::string::npos) << headers.out;
    EXPECT_NE(headers.out.find("Position-Independent"), std::string::npos) << headers.out;
    EXPECT_TRUE(Needed(door).empty());
    const RunResult got = RunProgram(door, o);
    EXPECT_EQ(got.exit_code, want.exit_code);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
  }
#endif
}

// libpq has no static form: a door on the store linked wholly static keeps
// its store in a file, and a server named for it is refused in one line
// (without the password the URL must not carry either).
TEST_F(DoorRuntimeInstall, AWhollyStaticDoorSaysItHasNoServerClient) {
#if defined(ORV_SANITIZED) || !defined(ORV_STATIC_DOORS)
  GTEST_SKIP() << "a sanitizer build, or one with the shared runtime, has no static door";
#else
  const std::string door =
      BuildWithPackage("static-teleconf", {"-DORVANE_DOORKIT_STATIC=ON"}, "teleconf");
  ASSERT_TRUE(PathExists(door));
  EXPECT_TRUE(Needed(door).empty());
  const std::string dir = Work() + "/static-teleconf-run";
  std::filesystem::create_directories(dir);
  // A local session: the door's store is opened before anything is shown.
  std::string drop = ReadFile(std::string(ORV_SOURCE_DIR) + "/examples/dropfiles/DOOR32.SYS");
  drop.replace(0, drop.find_first_of("\r\n"), "0");
  WriteFile(dir + "/DOOR32.SYS", drop);
  RunOptions o;
  o.env = {{"ORVANE_CONSOLE", "none"}};
  o.cwd = dir;
  o.args = {"--dropfile", "DOOR32.SYS", "--store", "postgresql://orvane@/doors?host=/nowhere"};
  const RunResult r = RunProgram(door, o);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("store postgresql://orvane@/doors?host=/nowhere: this door was linked "
                       "wholly static, without a PostgreSQL client"),
            std::string::npos)
      << r.err;
#endif
}

// The installed door and tool start without the dynamic linker (no
// interpreter, no library asked for) unless a packager turned it off, are
// position-independent either way, and run from the prefix.
TEST_F(DoorRuntimeInstall, TheInstalledProgramsAreWhollyStatic) {
  for (const char* name : {"lastcall", "orvboard"}) {
    SCOPED_TRACE(name);
    const std::string program = Prefix() + "/bin/" + name;
    const RunResult headers = Tool(ORV_READELF_BIN, {"-h", "-l", "-d", program});
    ASSERT_EQ(headers.exit_code, 0) << headers.err;
    // Its code at a random place in every build.
    EXPECT_NE(headers.out.find("Position-Independent"), std::string::npos) << headers.out;
#if defined(ORV_STATIC_PROGRAMS) && !defined(ORV_SANITIZED)
    EXPECT_EQ(headers.out.find("INTERP"), std::string::npos) << headers.out;
    EXPECT_TRUE(Needed(program).empty()) << headers.out;
#else
    EXPECT_NE(headers.out.find("INTERP"), std::string::npos) << headers.out;
    EXPECT_TRUE(NeedsOneOf(Needed(program), "libc.so")) << headers.out;
#endif
    const RunResult help = Tool(program, {"--help"});
    EXPECT_EQ(help.exit_code, 0) << help.out << help.err;
    EXPECT_NE((help.out + help.err).find(name), std::string::npos) << help.out << help.err;
  }
}

}  // namespace
}  // namespace orv::test
