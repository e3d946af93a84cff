// Files the kit writes on a failing disk: the capture copy stops the door
// with the run-time error report, the blacklist on a missing directory too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"

namespace orv::test {
namespace {

// The capture file links to /dev/full, which opens normally and refuses every write, so the door
// fails while writing and not while opening. It must end by itself with 101, and the report must
// reach both standard error and the final screen.
TEST(DiskFaults, CaptureOnAFullDiskStopsWithTheRunTimeError) {
  TestBoard board;
  board.drop.SetCaptureOn(true);
  board.WriteText("BBS1.DAT", "");
  board.WriteText("LASTCALL.DAT", "");
  board.Write();
  ASSERT_EQ(symlink("/dev/full", board.Path("ORVCAP.1").c_str()), 0);
  const RunResult r = board.Run({"1"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 101) << r.err;
  const std::string report = "Runtime error 101: " + board.Path("ORVCAP.1") + " (write failure)";
  EXPECT_NE(r.err.find(report), std::string::npos) << r.err;
  const ScreenDump dump = board.ReadScreenDump();
  EXPECT_NE(dump.FindRow("Runtime error 101"), 0) << dump.Text();
}

class KitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestKit();
    Screen().SetMode(25);
    // These tests call the kit inside the test program, so a stop has to arrive as a
    // TerminateSignal they can catch.
    SetTerminateThrowsForTests(true);
    Drop().SetUserName("Mallory");
    Drop().SetDropNodeNumber(1);
    Drop().SetLocalSession(false);
  }
  void TearDown() override {
    SetTerminateThrowsForTests(false);
    ResetKit();
  }
  // Rows count from 1 and are searched one at a time, so a text that wraps onto a second row is
  // not found.
  static bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= Screen().Rows(); ++row) {
      if (Screen().RowText(row).View().find(text) != std::string_view::npos) return true;
    }
    return false;
  }
  TempDir dir_;
};

// Nothing here catches a TerminateSignal, so a log write that stopped the kit would fail the test
// as well.
TEST_F(KitFiles, NodeLogOnAFullDiskIsSilent) {
  Config().SetLogPath(Text(dir_.Path()));
  ASSERT_EQ(symlink("/dev/full", (dir_ / "LOG1.TXT").c_str()), 0);
  WriteLog("Chat started");
  WriteLog(Text());
  EXPECT_FALSE(ScreenShows("Runtime error"));
}

// The home directory is never created. `code` stays 0 if nothing is thrown, and a lockout that
// could not be recorded must leave the caller unmarked.
TEST_F(KitFiles, BlacklistOnAMissingDirectoryStopsWithTheReport) {
  Config().SetHomePath(Text(dir_ / "gone"));
  int code = 0;
  try {
    LockOutCaller();
  } catch (const TerminateSignal& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 3);  // path not found
  EXPECT_TRUE(ScreenShows("Runtime error 3: " + dir_.Path() + "/gone\\BLACKLIS.TXT"));
  EXPECT_FALSE(Drop().LockedOut());
}

// Here the directory exists and the write is what fails, hence 101 and not 3.
TEST_F(KitFiles, BlacklistOnAFullDiskStopsWithTheReport) {
  Config().SetHomePath(Text(dir_.Path()));
  ASSERT_EQ(symlink("/dev/full", (dir_ / "BLACKLIS.TXT").c_str()), 0);
  int code = 0;
  try {
    LockOutCaller();
  } catch (const TerminateSignal& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 101);
  EXPECT_TRUE(ScreenShows("Runtime error 101"));
}

}  // namespace
}  // namespace orv::test
