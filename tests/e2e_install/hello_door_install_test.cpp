// The kit as a door author gets it: installed into a temporary prefix, the
// example door built against that install (the CMake package, and pkg-config)
// and run by a board with a caller on a socket pair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_install/install_support.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

const std::string kExample = std::string(ORV_SOURCE_DIR) + "/examples/hello_door";
const std::string kLibDir = ORV_INSTALL_LIBDIR;

struct DoorRun {
  RunResult result;
  std::string received;
};

class HelloDoorInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunResult r = Tool(ORV_CMAKE_BIN, {"--install", ORV_BINARY_DIR, "--prefix", Prefix()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  std::string Prefix() const { return work_ / "prefix"; }

  // A node with a caller on a line, whose name holds a colour code that must
  // reach the caller as typed.
  void MakeBoard() {
    board_.config.SetBaudRate(38400);
    board_.config.SetCommType(1);
    board_.config.SetPortNumber(1);
    board_.drop.SetLocalSession(false);
    board_.drop.SetUserName("Ada @X0C Byron");
    board_.Write();
  }

  DoorRun RunDoor(const std::string& door) {
    KeyPromptCaller caller;
    EXPECT_GE(caller.ends[0], 0);
    caller.Start();
    RunOptions o;
    o.args = {"1"};
    o.env = board_.Env();
    o.env["ORVANE_COM1"] = "fd:" + std::to_string(caller.ends[1]);
    o.cwd = board_.dir.Path();
    o.keep_fds = {caller.ends[1]};
    DoorRun run;
    run.result = RunProgram(door, o);
    caller.DoorHasIt();
    caller.thread.join();
    run.received = caller.received;
    return run;
  }

  void ExpectGreeted(const DoorRun& run) {
    ASSERT_FALSE(run.result.timed_out) << run.received;
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    // Yellow on black, the name as typed, in bright white.
    EXPECT_NE(run.received.find("\x1b[1;33;40mHello, \x1b[1;37;40mAda @X0C Byron\x1b[1;33;40m, "),
              std::string::npos)
        << run.received;
    EXPECT_NE(run.received.find("Press any key to continue"), std::string::npos) << run.received;
  }

  TempDir work_;
  TestBoard board_;
};

TEST_F(HelloDoorInstall, PutsTheProgramsManPagesHeadersAndPackagesUnderThePrefix) {
  for (const std::string& path : std::vector<std::string>{
           "bin/lastcall", "bin/orvboard", "share/man/man1/lastcall.1", "share/man/man1/orvboard.1",
           "include/orvane/doorkit/core/startup.h", "include/orvane/platform/console/screen.h",
           "include/orvane/util/text.h", kLibDir + "/liborvane_doorkit.a",
           kLibDir + "/pkgconfig/orvane-doorkit.pc",
           kLibDir + "/cmake/OrvaneDoorKit/OrvaneDoorKitConfig.cmake"}) {
    EXPECT_TRUE(PathExists(Prefix() + "/" + path)) << path;
  }
  // The kit's inside headers are for its own sources only.
  for (const char* path : {"include/orvane/platform/pc/pc_hardware_internal.h",
                           "include/orvane/platform/line/tcp_connect_internal.h"}) {
    EXPECT_FALSE(PathExists(Prefix() + "/" + path)) << path;
  }
  // The installed programs are whole ones, not links into the build.
  const RunResult version = Tool(Prefix() + "/bin/lastcall", {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find("1.0Beta"), std::string::npos) << version.out;
}

// The headers of orvane/ under `root`, as paths from the folder above it.
std::set<std::string> HeadersUnder(const std::filesystem::path& root) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "orvane")) {
    if (entry.is_regular_file() && entry.path().extension() == ".h") {
      found.insert(entry.path().lexically_relative(root).string());
    }
  }
  return found;
}

bool TestOnlyHeader(const std::string& path) {
  // The root's testing.h is the door test kit, a door author's.
  if (path == "orvane/testing.h") return false;
  const std::string name = std::filesystem::path(path).filename().string();
  const auto ends_with = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return name == "testing.h" || ends_with("_testing.h") || ends_with("_internal.h");
}

// Every header a door may include is installed, and none of the hooks the
// tests alone use: neither their headers nor a declaration of one in another.
TEST_F(HelloDoorInstall, InstallsTheKitsHeadersWithoutTheTestHooks) {
  const std::set<std::string> source = HeadersUnder(ORV_SOURCE_DIR);
  const std::set<std::string> installed = HeadersUnder(Prefix() + "/include");
  ASSERT_TRUE(source.count("orvane/util/testing.h")) << "the tree lost its test hooks' header";
  for (const std::string& path : source) {
    EXPECT_EQ(installed.count(path) == 1, !TestOnlyHeader(path))
        << path << (TestOnlyHeader(path) ? " is installed" : " is missing from the install");
  }
  for (const std::string& path : installed) {
    EXPECT_TRUE(source.count(path)) << path << " is installed but not in the tree";
  }

  const std::regex hook(
      R"(\b(\w+ForTests|ResetKit|ConsoleInjectKeys|ClockSetManual|ClockReset|ClockAdvance|)"
      R"(HardwareLogStart|HardwareLogTake|TerminateSignal)\b)");
  for (const std::string& path : installed) {
    std::ifstream in(Prefix() + "/include/" + path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      EXPECT_FALSE(std::regex_search(line, m, hook))
          << path << ":" << number << " names the test hook " << m.str(1);
    }
  }

  // The installed headers stand on their own: all of them in one unit, found
  // only under the prefix.
  std::string unit;
  for (const std::string& path : installed) unit += "#include <" + path + ">\n";
  WriteFile(work_ / "all_headers.cpp", unit);
  const RunResult compiled =
      Tool(ORV_CXX_COMPILER, {"-std=c++20", "-fsyntax-only", "-I" + Prefix() + "/include",
                              work_ / "all_headers.cpp"});
  EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
}

TEST_F(HelloDoorInstall, CMakePackageBuildsTheExampleThatGreetsACallerOnASocket) {
  const std::string build = work_ / "build";
  RunResult r = Tool(ORV_CMAKE_BIN, {"-S", kExample, "-B", build, "-DCMAKE_PREFIX_PATH=" + Prefix(),
                                     std::string("-DCMAKE_CXX_COMPILER=") + ORV_CXX_COMPILER});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  r = Tool(ORV_CMAKE_BIN, {"--build", build});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  MakeBoard();

  struct Case {
    const char* what;
    const char* display_file;  // HELLO.ORV, none when null
  };
  for (const Case& c : {Case{"no display file", nullptr},
                        Case{"a display file", "@X0BThe board says hello.\r\n"}}) {
    SCOPED_TRACE(c.what);
    std::remove(board_.Path("HELLO.ORV").c_str());
    if (c.display_file != nullptr) board_.WriteText("HELLO.ORV", c.display_file);
    const DoorRun run = RunDoor(build + "/hello_door");
    ExpectGreeted(run);
    const bool shown = run.received.find("\x1b[1;36;40mThe board says hello.") != std::string::npos;
    EXPECT_EQ(shown, c.display_file != nullptr) << run.received;
  }
}

TEST_F(HelloDoorInstall, PkgConfigGivesWhatBuildsTheExample) {
  const std::map<std::string, std::string> env = {
      {"PKG_CONFIG_PATH", Prefix() + "/" + kLibDir + "/pkgconfig"}};
  const RunResult flags = Tool(ORV_PKG_CONFIG_BIN, {"--cflags", "--libs", "orvane-doorkit"}, env);
  ASSERT_EQ(flags.exit_code, 0) << flags.err;
  EXPECT_NE(flags.out.find("-lorvane_doorkit"), std::string::npos) << flags.out;

  std::vector<std::string> args = {kExample + "/main.cpp", "-o", work_ / "hello_door"};
  std::istringstream words(flags.out);
  for (std::string word; words >> word;) args.push_back(word);
  const RunResult compiled = Tool(ORV_CXX_COMPILER, args);
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;

  MakeBoard();
  ExpectGreeted(RunDoor(work_ / "hello_door"));
}

// A door with headers of its own beside its source, found through -I., keeps
// them: every include of the kit is written from the kit's own root.
TEST_F(HelloDoorInstall, ADoorsOwnUtilTextHeaderDoesNotReplaceTheKits) {
  const std::map<std::string, std::string> env = {
      {"PKG_CONFIG_PATH", Prefix() + "/" + kLibDir + "/pkgconfig"}};
  const RunResult flags = Tool(ORV_PKG_CONFIG_BIN, {"--cflags", "--libs", "orvane-doorkit"}, env);
  ASSERT_EQ(flags.exit_code, 0) << flags.err;

  const std::string door = work_ / "own_headers";
  ASSERT_EQ(Tool("/bin/mkdir", {"-p", door + "/util"}).exit_code, 0);
  WriteFile(door + "/util/text.h",
            "#pragma once\n"
            "// The door's own texts, nothing like the kit's.\n"
            "namespace mydoor { struct Text { const char* words; }; }\n");
  WriteFile(door + "/main.cpp",
            "#include \"util/text.h\"\n"
            "#include <orvane/doorkit/output/pipeline.h>\n"
            "#include <orvane/util/text.h>\n"
            "int main() {\n"
            "  mydoor::Text own{\"mine\"};\n"
            "  orv::Text kits(own.words);\n"
            "  return kits.Length() == 4 ? 0 : 1;\n"
            "}\n");
  std::vector<std::string> args = {"-I" + door, door + "/main.cpp", "-o", door + "/door"};
  std::istringstream words(flags.out);
  for (std::string word; words >> word;) args.push_back(word);
  RunOptions o;
  o.args = args;
  o.cwd = door;
  o.timeout_ms = 120000;
  const RunResult compiled = RunProgram(ORV_CXX_COMPILER, o);
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  EXPECT_EQ(Tool(door + "/door", {}).exit_code, 0);
}

}  // namespace
}  // namespace orv::test
