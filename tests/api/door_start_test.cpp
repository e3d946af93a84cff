// orv::Door's start is the kit's start: a door on the API stops at a bad
// command line, a missing board or a missing FOSSIL line with the same
// message, screen and exit code as the last-callers door.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

struct BadStart {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  bool fossil_line_missing;
  const char* message;  // the last line of the kit's message
};

class DoorStartTest : public ::testing::TestWithParam<BadStart> {
 protected:
  void SetUp() override {
    if (GetParam().fossil_line_missing) {
      board.config.SetBaudRate(38400);
      board.config.SetCommType(1);
      board.config.SetPortNumber(1);
      board.drop.SetLocalSession(false);
    }
    board.Write();
  }
  // Both doors run on the one board: the messages name its directory.
  RunResult Run(const std::string& program, const BadStart& c) {
    std::remove(board.ScreenDumpPath().c_str());
    RunOptions options;
    options.args = c.args;
    options.env = board.Env();
    for (const auto& [key, value] : c.env) {
      if (value == TestBoard::kUnset) {
        options.env.erase(key);
      } else {
        options.env[key] = value;
      }
    }
    options.cwd = board.dir.Path();
    RunResult r = RunProgram(program, options);
    const ScreenDump dump = board.ReadScreenDump();
    screen_ = dump.valid ? dump.Text() : "(no screen dump)";
    return r;
  }
  TestBoard board;
  std::string screen_;
};

TEST_P(DoorStartTest, StopsAsTheKitsOwnDoorDoes) {
  const BadStart& c = GetParam();
  const RunResult kit = Run(ORV_LASTCALL_BIN, c);
  const std::string kit_screen = screen_;
  const RunResult api = Run(ORV_API_END_DOOR, c);
  EXPECT_EQ(kit.exit_code, 1);
  EXPECT_EQ(api.exit_code, 1);
  EXPECT_NE(api.err.find(c.message), std::string::npos) << api.err;
  EXPECT_EQ(api.err, kit.err);
  EXPECT_EQ(screen_, kit_screen);
  // The session never ran: nothing of the door's own came out.
  EXPECT_EQ(api.out.find("READY"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorStartTest,
    ::testing::Values(
        // Only the kit's options, no node (no arguments at all: the usage).
        BadStart{"NoNode", {"--utf8"}, {}, false, "Nodenumber expected on Commandline [1-225]"},
        BadStart{"NodeZero", {"0"}, {}, false, "Nodenumber expected on Commandline [1-225]"},
        BadStart{"NodeNotANumber", {"x1"}, {}, false, "Nodenumber expected on Commandline"},
        BadStart{"NodeTooHigh", {"226"}, {}, false, "Nodenumber expected on Commandline"},
        BadStart{"NoBoard",
                 {"1"},
                 {{"ORVANE", "/nonexistent/board"}},
                 false,
                 "CONFIG.1 does not exist!"},
        BadStart{"NoConfigForTheNode", {"7"}, {}, false, "CONFIG.7 does not exist!"},
        BadStart{"NoFossilLine", {"1"}, {{"ORVANE_COM1", TestBoard::kUnset}}, true, "Fossil driver is not loaded"}),
    [](const ::testing::TestParamInfo<BadStart>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orv::test
