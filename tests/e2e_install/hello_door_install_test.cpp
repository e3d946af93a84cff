// The kit as a door author gets it: installed into a temporary prefix, the
// example door built against that install (the CMake package, and pkg-config)
// and run by a board with a caller on a socket pair.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

const std::string kExample = std::string(ORV_SOURCE_DIR) + "/examples/hello_door";
const std::string kLibDir = ORV_INSTALL_LIBDIR;

RunResult Tool(const std::string& program, std::vector<std::string> args,
               std::map<std::string, std::string> env = {}) {
  RunOptions o;
  o.args = std::move(args);
  o.env = std::move(env);
  o.timeout_ms = 120000;
  return RunProgram(program, o);
}

// What the caller received up to the key prompt, then the key it sent; every
// wait is bounded, and the door's end closing ends the read.
struct Caller {
  int ends[2] = {-1, -1};
  std::string received;
  std::thread thread;

  Caller() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) ends[0] = ends[1] = -1;
  }
  ~Caller() {
    if (thread.joinable()) thread.join();
    for (int fd : ends) {
      if (fd >= 0) close(fd);
    }
  }
  void Start() {
    thread = std::thread([this] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      bool keyed = false;
      char buffer[4096];
      while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{ends[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
        if (!keyed && received.find("Press any key") != std::string::npos) {
          keyed = write(ends[0], " ", 1) == 1;
        }
      }
    });
  }
  // The door's end, once the door has it.
  void DoorHasIt() {
    close(ends[1]);
    ends[1] = -1;
  }
};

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
    Caller caller;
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
  // The installed programs are whole ones, not links into the build.
  const RunResult version = Tool(Prefix() + "/bin/lastcall", {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find("1.0Beta"), std::string::npos) << version.out;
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
