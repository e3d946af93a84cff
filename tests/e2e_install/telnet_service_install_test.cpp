// The telnet service as `make install` leaves it: the script, the guest's drop
// file and the inetd line and systemd units under share/orvane, naming the
// prefix they were installed under.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_install/install_support.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

const std::string kExamples = std::string(ORV_SOURCE_DIR) + "/examples/telnet";

// A program found on PATH as a shell would find it; empty when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

class TelnetServiceInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    RunOptions o;
    o.args = {"--install", ORV_BINARY_DIR, "--prefix", Prefix()};
    o.timeout_ms = 120000;
    const RunResult r = RunProgram(ORV_CMAKE_BIN, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  std::string Prefix() const { return work_ / "prefix"; }
  std::string Shared(const std::string& name) const { return Prefix() + "/share/orvane/" + name; }

  TempDir work_;
};

TEST_F(TelnetServiceInstall, EachFileNamesTheInstalledPathsAndNoOthers) {
  const std::string script = Shared("lastcall-telnet.sh");
  struct Case {
    const char* file;
    std::vector<std::string> names;  // what the installed copy must hold
  };
  for (const Case& c : std::vector<Case>{
           {"lastcall-telnet.sh", {"ORVANE_BIN:=" + Prefix() + "/bin}"}},
           {"inetd.conf",
            {"ORVANE_BIN=" + Prefix() + "/bin ", "ORVANE_GUEST=" + Shared("guest-door32.sys") + " ",
             " " + script + "\n"}},
           {"orvane-lastcall@.service",
            {"ORVANE_BIN=" + Prefix() + "/bin\n", "ORVANE_GUEST=" + Shared("guest-door32.sys"),
             "ExecStart=" + script + "\n"}},
           {"orvane-lastcall.socket", {"cd " + Prefix() + "/share/orvane "}},
       }) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(PathExists(Shared(c.file)));
    const std::string text = ReadFile(Shared(c.file));
    for (const std::string& name : c.names) EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_EQ(text.find("/usr/local"), std::string::npos) << text;
  }
  // The guest is the example's, byte for byte.
  EXPECT_EQ(ReadFile(Shared("guest-door32.sys")), ReadFile(kExamples + "/guest-door32.sys"));
  struct stat st {};
  ASSERT_EQ(stat(script.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// The install is a release one: the programs and the kit's libraries carry no
// debug information (a door linked against them came out at 10.5 MB), and the
// door author's and sysop's pages sit beside the manual pages.
TEST_F(TelnetServiceInstall, InstallCarriesNoDebugInformationAndTheDocs) {
  const std::string lib = ORV_INSTALL_LIBDIR;
  for (const std::string& file :
       std::vector<std::string>{"bin/lastcall", "bin/orvboard", lib + "/liborvane_doorkit.a",
                                lib + "/liborvane_platform.a", lib + "/liborvane_util.a"}) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFile(Prefix() + "/" + file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(".debug_info"), std::string::npos);
  }
  for (const char* doc : {"door-api.md", "boards.md", "line.md"}) {
    SCOPED_TRACE(doc);
    EXPECT_EQ(ReadFile(Prefix() + "/share/doc/orvane/" + doc),
              ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/" + doc));
  }
  for (const char* page : {"lastcall.1", "orvboard.1"}) {
    EXPECT_TRUE(PathExists(Prefix() + "/share/man/man1/" + page)) << page;
  }
  EXPECT_EQ(ReadFile(Shared("board.txt")),
            ReadFile(std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt"));
}

// What failed for a sysop who installed the units as they were: the command
// the service runs was not there, or not executable.
TEST_F(TelnetServiceInstall, InstalledUnitsPassSystemdVerify) {
  const std::string analyze = OnPath("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  RunOptions o;
  o.args = {"verify", Shared("orvane-lastcall.socket"), Shared("orvane-lastcall@.service")};
  o.timeout_ms = 60000;
  const RunResult r = RunProgram(analyze, o);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("not executable"), std::string::npos) << r.err;
}

// A caller turned away because every node is busy: the installed service
// counts the script's exit code as a success, so no failed unit stays behind.
TEST_F(TelnetServiceInstall, ABusyTurnAwayIsASuccessOfTheInstalledService) {
  RunOptions build;
  build.args = {"build", Shared("board.txt"), work_ / "board"};
  ASSERT_EQ(RunProgram(Prefix() + "/bin/orvboard", build).exit_code, 0);
  // The node held as a running door holds it.
  const int held = open((work_ / "board/ORVLOCK.1").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);

  KeyPromptCaller caller;
  ASSERT_GE(caller.ends[0], 0);
  caller.Start();
  RunOptions o;
  const std::string fd = std::to_string(caller.ends[1]);
  o.args = {"-c", "exec \"$0\" <&" + fd + " >&" + fd, Shared("lastcall-telnet.sh")};
  o.env = {{"ORVANE", work_ / "board"}, {"ORVANE_NODES", "1"}};
  o.keep_fds = {caller.ends[1]};
  o.timeout_ms = 40000;
  const RunResult r = RunProgram("/bin/bash", o);
  caller.DoorHasIt();
  caller.Join();
  close(held);
  EXPECT_EQ(caller.received, "All nodes are busy; please call again later.\r\n");
  EXPECT_EQ(r.err, "");

  std::string success;
  std::istringstream unit(ReadFile(Shared("orvane-lastcall@.service")));
  for (std::string line; std::getline(unit, line);) {
    if (line.rfind("SuccessExitStatus=", 0) == 0) success += " " + line.substr(18);
  }
  std::istringstream codes(success);
  std::vector<std::string> counted;
  for (std::string code; codes >> code;) counted.push_back(code);
  EXPECT_NE(std::find(counted.begin(), counted.end(), std::to_string(r.exit_code)), counted.end())
      << "exit " << r.exit_code << ", SuccessExitStatus:" << success;
}

// The installed script with nothing but the board set: the programs and the
// guest come from its installed defaults. The caller is on its standard
// streams, as inetd and the socket unit hand a connection over.
TEST_F(TelnetServiceInstall, InstalledScriptServesTheGuestOnItsStandardStreams) {
  RunOptions build;
  build.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt",
                work_ / "board"};
  ASSERT_EQ(RunProgram(Prefix() + "/bin/orvboard", build).exit_code, 0);

  KeyPromptCaller caller;
  ASSERT_GE(caller.ends[0], 0);
  caller.Start();
  RunOptions o;
  const std::string fd = std::to_string(caller.ends[1]);
  o.args = {"-c", "exec \"$0\" <&" + fd + " >&" + fd, Shared("lastcall-telnet.sh")};
  o.env = {{"ORVANE", work_ / "board"}};
  o.keep_fds = {caller.ends[1]};
  o.timeout_ms = 40000;
  const RunResult r = RunProgram("/bin/sh", o);
  caller.DoorHasIt();
  caller.Join();
  const std::string& received = caller.received;

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(received.rfind("\xFF\xFB\x01", 0), 0u) << "a telnet line";
  EXPECT_NE(received.find("Night Owl"), std::string::npos) << received;
  EXPECT_NE(received.find("Press any key"), std::string::npos) << received;
}

}  // namespace
}  // namespace orv::test
