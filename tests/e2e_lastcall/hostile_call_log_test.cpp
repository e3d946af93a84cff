// Callers choose their names and places: the call log's texts reach the next
// caller as text, never as the board's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lastcall/caller_records.h"
#include "tests/comm/comm_fixture.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class HostileCallLog : public ::testing::Test {
 protected:
  HostileCallLog() {
    // Node 1 on a socket pair through the FOSSIL driver, an ANSI caller.
    board_.config.SetPortNumber(1);
    board_.config.SetBaudRate(9600);
    board_.config.SetDataBits(8);
    board_.config.SetParity('N');
    board_.config.SetStopBits(1);
    board_.config.SetCommType(1);
    board_.drop.SetCaptureOn(true);
    board_.WriteText("BBS1.DAT", "");
  }
  void AddCall(const std::string& name, const std::string& location) {
    LastCallerRecord r;
    r.SetNode(1);
    r.SetUserName(Text(name));
    r.SetLocation(Text(location));
    r.SetLoginTime("10:00:00");
    r.SetBaudText("9600");
    r.SetOnlineSeconds(60);
    board_.AppendRecord("LASTCALL.DAT", r);
  }
  // One key waits for the final prompt; any prompt more would find none.
  RunResult Run() {
    board_.Write();
    pair_.Send("x");
    RunResult r =
        board_.Run({"1"}, {{"ORVANE_COM1", "fd:" + std::to_string(pair_.door)}}, "", {pair_.door});
    caller_ = pair_.Receive();
    capture_ = ReadFile(board_.Path("ORVCAP.1"));
    dump_ = board_.ReadScreenDump();
    return r;
  }
  TestBoard board_;
  SocketPair pair_;
  std::string caller_, capture_;
  ScreenDump dump_;
};

TEST_F(HostileCallLog, NamesAndPlacesThatLookLikeCodesAreShownAsTyped) {
  // No CONFDATA on this board: "@LASTDIR@" run as a code stops the door.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"@HANGUP@", "@LASTDIR@"},      {"Pa@PAUSE@use", "@CLS@"}, {"Ctl\x01One", "@DELAY@x"},
      {"Go@GOTOXY:5,5@", "@X4F@X1F"}, {"@USER@", "@PAGEOFF@"},
  };
  for (const auto& [name, location] : calls) AddCall(name, location);
  const RunResult r = Run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const auto& [name, location] : calls) {
    EXPECT_NE(caller_.find(name), std::string::npos) << name;
    EXPECT_NE(caller_.find(location), std::string::npos) << location;
    EXPECT_NE(capture_.find(name), std::string::npos) << name;
    EXPECT_NE(capture_.find(location), std::string::npos) << location;
  }
  // The listing's own prompt, and no other, asked for a key.
  EXPECT_EQ(Count(caller_, "Press any key to continue"), 1) << caller_;
  EXPECT_EQ(Count(caller_, "Runtime error"), 0);
  // The line was not hung up: the door ended by itself after the key.
  EXPECT_NE(caller_.find("Lost Carrier"), std::string::npos);
}

TEST_F(HostileCallLog, SysopSeesTheRowInItsColours) {
  AddCall("@X4FName", "@X1FPlace");
  const RunResult r = Run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const int row = dump_.FindRow("@X4FName");
  ASSERT_NE(row, 0) << dump_.Text();
  const int name_column = static_cast<int>(dump_.Row(row).find("@X4FName")) + 1;
  const int place_column = static_cast<int>(dump_.Row(row).find("@X1FPlace")) + 1;
  EXPECT_EQ(dump_.Attr(name_column, row), 0x02);   // COLOR1
  EXPECT_EQ(dump_.Attr(place_column, row), 0x06);  // COLOR4
  EXPECT_EQ(dump_.Attr(1, row), 0x04);             // the rate: COLOR2
}

TEST_F(HostileCallLog, PlainTextsReachTheCallerAsBefore) {
  AddCall("Plain Name", "Plain Town");
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Colour codes still become ANSI, around the texts as typed.
  EXPECT_NE(caller_.find("\x1B[0;32;40mPlain Name       \x1B[0;33;40mPlain Town"),
            std::string::npos)
      << caller_;
}

}  // namespace
}  // namespace orv::test
