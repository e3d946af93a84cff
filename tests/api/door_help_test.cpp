// `door --help` and a door started with no arguments: how the door is
// started (the kit's options, the door's own words), before the kit starts.
#include "orvane/door/door_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/doorkit/core/door_options.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

constexpr const char* kDoorWords = "  ORV_TEST_END  what the session does";

RunResult RunDoor(const std::vector<std::string>& args, const TestBoard& board) {
  RunOptions options;
  options.args = args;
  options.env = board.Env();
  options.env["ORV_TEST_END"] = "return";
  options.cwd = board.dir.Path();
  return RunProgram(ORV_API_END_DOOR, options);
}

TEST(DoorHelpTest, HelpPrintsTheUsageAndExitsZero) {
  TestBoard board;
  board.Write();
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    const RunResult r = RunDoor({word}, board);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("usage: end_door NODE [ARGUMENTS]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(kDoorWords), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kDoorOptionsHelp), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    // The kit never started: no ORVANE message, no session, no trace.
    EXPECT_EQ(r.out.find("ORVANE Door Kit Version"), std::string::npos);
    EXPECT_FALSE(PathExists(board.Path("RESULT.TXT")));
  }
}

TEST(DoorHelpTest, NoArgumentsPrintTheUsageAndExitOne) {
  TestBoard board;
  board.Write();
  const RunResult api = RunDoor({}, board);
  EXPECT_EQ(api.exit_code, 1);
  EXPECT_EQ(api.out, "");
  EXPECT_EQ(api.err.rfind("usage: end_door NODE", 0), 0u) << api.err;
  EXPECT_NE(api.err.find(kDoorOptionsHelp), std::string::npos) << api.err;
  EXPECT_FALSE(PathExists(board.Path("RESULT.TXT")));
  // lastcall keeps its own start.
  RunOptions options;
  options.env = board.Env();
  options.cwd = board.dir.Path();
  const RunResult kit = RunProgram(ORV_LASTCALL_BIN, options);
  EXPECT_EQ(kit.exit_code, 1);
  EXPECT_NE(kit.err.find("Nodenumber expected on Commandline"), std::string::npos) << kit.err;
}

// A board's words are the door's: "--help" after the node is no help, and a
// node such as "-1" is no option.
TEST(DoorHelpTest, OnlyAFirstWordOfHelpIsHelp) {
  TestBoard board;
  board.Write();
  const RunResult later = RunDoor({"1", "--help"}, board);
  EXPECT_EQ(later.exit_code, 5) << later.err;
  EXPECT_EQ(later.out.find("usage:"), std::string::npos);
  EXPECT_EQ(ReadFile(board.Path("RESULT.TXT")), "returned 5\n");
  const RunResult node = RunDoor({"-1"}, board);
  EXPECT_EQ(node.exit_code, 1);
  EXPECT_EQ(node.out.find("usage:"), std::string::npos);
  EXPECT_NE(node.err.find("Nodenumber expected"), std::string::npos) << node.err;
}

TEST(DoorHelpTest, TheUsageNamesTheProgramWhenTheDoorGivesNoName) {
  const std::string text = door_help::UsageText({}, "/opt/doors/bin/tradewar");
  EXPECT_EQ(text.rfind("usage: tradewar NODE [ARGUMENTS]\n"
                       "       tradewar --dropfile PATH [NODE] [ARGUMENTS]\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(kDoorOptionsHelp), std::string::npos);
  // The door's own words come before the kit's, ending their line.
  const std::string own = door_help::UsageText({"wall", "  TEXT  the line to add"}, "x");
  EXPECT_EQ(own.rfind("usage: wall NODE", 0), 0u);
  const size_t words = own.find("  TEXT  the line to add\n");
  ASSERT_NE(words, std::string::npos) << own;
  EXPECT_LT(words, own.find(kDoorOptionsHelp));
}

}  // namespace
}  // namespace orv::test
