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
  const struct {
    std::string name, location, shown_name;
  } calls[] = {
      {"@HANGUP@", "@LASTDIR@", "@HANGUP@"}, {"Pa@PAUSE@use", "@CLS@", "Pa@PAUSE@use"},
      {"Ctl\x01One", "@DELAY@x", "Ctl?One"}, {"Go@GOTOXY:5,5@", "@X4F@X1F", "Go@GOTOXY:5,5@"},
      {"@USER@", "@PAGEOFF@", "@USER@"},
  };
  for (const auto& c : calls) AddCall(c.name, c.location);
  const RunResult r = Run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const auto& c : calls) {
    EXPECT_NE(caller_.find(c.shown_name), std::string::npos) << c.shown_name;
    EXPECT_NE(caller_.find(c.location), std::string::npos) << c.location;
    EXPECT_NE(capture_.find(c.shown_name), std::string::npos) << c.shown_name;
    EXPECT_NE(capture_.find(c.location), std::string::npos) << c.location;
  }
  // The listing's own prompt, and no other, asked for a key.
  EXPECT_EQ(Count(caller_, "Press any key to continue"), 1) << caller_;
  EXPECT_EQ(Count(caller_, "Runtime error"), 0);
  // The line was not hung up: the door ended by itself after the key.
  EXPECT_NE(caller_.find("Lost Carrier"), std::string::npos);
}

// Terminal escapes in a name or place would set the next caller's title,
// write their clipboard, make their terminal answer as if typed, or fake and
// wipe rows; in the capture they would run in the sysop's terminal. Each
// control character goes out as "?", so each row keeps its columns.
TEST_F(HostileCallLog, TerminalEscapesGoOutAsQuestionMarks) {
  const struct {
    std::string name, location, shown_name, shown_location;
  } calls[] = {
      // The oldest call is listed last: a wipe obeyed there blanks every row.
      {"\x1B[2J\x1B[HWipe", "\x1B[1A\x1B[2KUp", "?[2J?[HWipe", "?[1A?[2KUp"},
      {"\x1B]0;Owned\x07", "\x1B]52;c;SGk=\x07", "?]0;Owned?", "?]52;c;SGk=?"},
      {"\x1B[6nAsk", "Bell\x07\x07\x7F", "?[6nAsk", "Bell???"},
      {"M\x81ller", "Z\x81rich", "M\x81ller", "Z\x81rich"},
  };
  for (const auto& c : calls) AddCall(c.name, c.location);
  const RunResult r = Run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string escapes[] = {"\x1B]", "\x1B[6n", "\x1B[2K", "\x1B[1A", "\x1B[H"};
  for (const std::string& escape : escapes) {
    EXPECT_EQ(caller_.find(escape), std::string::npos) << escape.substr(1);
    EXPECT_EQ(capture_.find(escape), std::string::npos) << escape.substr(1);
  }
  // Only the title's own clear screen reaches the caller.
  EXPECT_EQ(Count(caller_, "\x1B[2J"), 1) << caller_;
  for (const auto& c : calls) {
    // Each text stands in its colour, padded to its column as typed text is.
    EXPECT_NE(caller_.find("\x1B[0;32;40m" + c.shown_name), std::string::npos) << c.shown_name;
    EXPECT_NE(caller_.find("\x1B[0;33;40m" + c.shown_location), std::string::npos)
        << c.shown_location;
    EXPECT_NE(capture_.find(c.shown_name), std::string::npos) << c.shown_name;
    EXPECT_NE(capture_.find(c.shown_location), std::string::npos) << c.shown_location;
  }
  // On the local screen every row is still there, each name and place in
  // the columns of the plain row.
  const std::string muller = "M\xC3\xBCller";  // CP437 81h drawn as UTF-8
  const int plain = dump_.FindRow(muller);
  ASSERT_NE(plain, 0) << dump_.Text();
  const std::vector<std::string> shown_rows = {"?]0;Owned?", "?[6nAsk", "?[2J?[HWipe"};
  for (const std::string& shown : shown_rows) {
    const int row = dump_.FindRow(shown);
    ASSERT_NE(row, 0) << shown << "\n" << dump_.Text();
    EXPECT_EQ(dump_.Row(row).find(shown), dump_.Row(plain).find(muller)) << shown;
  }
  EXPECT_NE(dump_.FindRow("?]52;c;SGk=?"), 0) << dump_.Text();
  EXPECT_NE(dump_.FindRow("Bell???"), 0) << dump_.Text();
  EXPECT_NE(dump_.FindRow("?[1A?[2KUp"), 0) << dump_.Text();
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
