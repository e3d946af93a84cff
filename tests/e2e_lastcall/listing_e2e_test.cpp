// The real door run on generated boards: what the caller gets (through the
// capture copy) and what the sysop sees (the final local screen).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lastcall/caller_records.h"
#include "tests/e2e_lastcall/pty_console.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

// Runs the door on boards made for each case and checks two results of a run: the capture file,
// which holds the lines sent to the caller, and the dump of the sysop's final screen. A test first
// writes the node statistics and the call log, oldest call first, then calls Run, which fills
// `capture_` and `dump_` anew. A CallSpec names the few fields of a call that the tests vary;
// MakeCall gives the others fixed values. Rows come newest first, after four header lines and
// before an empty line that begins the footer.
struct CallSpec {
  std::string name;
  bool unlisted = false;
  uint8_t node = 1;
};

LastCallerRecord MakeCall(const CallSpec& c) {
  LastCallerRecord r;
  r.SetNode(c.node);
  r.SetUserName(Text(c.name));
  r.SetLocation("Hometown");
  r.SetLoginTime("10:00:00");
  r.SetLogoutTime("10:30");
  r.SetBaudText("9600");
  r.SetOnlineSeconds(1800);
  r.SetUnlisted(c.unlisted);
  return r;
}

class ListingRun : public ::testing::Test {
 protected:
  ListingRun() {
    board_.config.SetNodeCount(1);
    board_.drop.SetCaptureOn(true);
  }

  void AddCalls(const std::vector<CallSpec>& calls) {
    for (const CallSpec& c : calls) board_.AppendRecord("LASTCALL.DAT", MakeCall(c));
  }
  void AddStats(int node, int16_t calls, int32_t upload_bytes) {
    NodeStatsRecord r;
    r.SetCalls(calls);
    // One for each file, so the total for yesterday counts the node files that were added up.
    r.SetCallsYesterday(1);
    r.SetUploadBytes(upload_bytes);
    board_.AppendRecord("BBS" + std::to_string(node) + ".DAT", r);
  }
  // A usual board: this node's statistics and an empty call log.
  void Usual() {
    AddStats(1, 5, 0);
    board_.WriteText("LASTCALL.DAT", "");
  }

  // The console has to be there before the door starts, and the files are read only after the door
  // has ended. `capture_` and `dump_` hold the last run alone.
  RunResult Run(std::vector<std::string> args) {
    board_.Write();
    // The capture file is appended to: each run starts without one.
    std::remove(CapturePath().c_str());
    // The sysop's key for the final press-a-key prompt.
    console_.Start("x");
    RunResult r = board_.Run(std::move(args), {{"ORVANE_CONSOLE", console_.Path()}});
    console_.Stop();
    dump_ = board_.ReadScreenDump();
    capture_ = Lines(ReadFile(CapturePath()));
    return r;
  }
  std::string CapturePath() const { return board_.Path("ORVCAP." + std::to_string(board_.node)); }

  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at CR LF and keeps empty lines: "a\r\n\r\nb" gives "a", "" and "b", while a final CR
    // LF adds no line. Empty input gives no lines at all.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(bytes.substr(start, end - start));
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
  }

  // The caller names of the rows in the capture copy, newest first.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (size_t i = 4; i < capture_.size(); ++i) {
      if (capture_[i].empty()) break;  // the footer's empty line
      // The rate, the node and the marker fill columns 0 to 6, and the name has the next 16.
      std::string name = capture_[i].substr(7, 16);
      // For a blank name the search gives npos, and npos + 1 wraps to 0, so the whole text is
      // erased.
      name.erase(name.find_last_not_of(' ') + 1);
      names.push_back(name);
    }
    return names;
  }

  PtyConsole console_;
  TestBoard board_;
  ScreenDump dump_;
  std::vector<std::string> capture_;
};

using Names = std::vector<std::string>;

TEST_F(ListingRun, ListsTenNewestByDefault) {
  AddStats(1, 5, 0);
  std::vector<CallSpec> calls;
  for (int i = 1; i <= 12; ++i) calls.push_back({"Caller" + std::to_string(i)});
  AddCalls(calls);
  RunResult r = Run({"1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ListedNames(), (Names{"Caller12", "Caller11", "Caller10", "Caller9", "Caller8",
                                  "Caller7", "Caller6", "Caller5", "Caller4", "Caller3"}));
}

TEST_F(ListingRun, CountArgument) {
  AddStats(1, 5, 0);
  AddCalls({{"A"}, {"B"}, {"C"}, {"D"}});
  // Zero, a negative number and QUICK in either case list one call, and a count above the log's
  // length lists them all.
  struct Case {
    const char* count;
    Names listed;
  } cases[] = {
      {"2", {"D", "C"}}, {"0", {"D"}},     {"-3", {"D"}},
      {"QUICK", {"D"}},  {"quick", {"D"}}, {"99", {"D", "C", "B", "A"}},
  };
  for (const Case& c : cases) {
    RunResult r = Run({"1", c.count});
    EXPECT_EQ(r.exit_code, 0) << c.count << r.err;
    EXPECT_EQ(ListedNames(), c.listed) << c.count;
  }
}

TEST_F(ListingRun, HiddenAndUnlistedCallsDoNotCount) {
  AddStats(1, 5, 0);
  AddCalls(
      {{"Older"}, {"Third"}, {"Second"}, {"First"}, {"John Smith"}, {"SYSOP"}, {"Ghost", true}});
  // The value "sysop" hides SYSOP, so case does not matter in the name. With Ghost unlisted as
  // well, the three rows are counted from John Smith back, and Third falls out.
  board_.WriteText("ORV-LIST.CFG", "hidden = sysop\r\nHIDDEN = John Smith\r\n");
  RunResult r = Run({"1", "3"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A two-word name cannot be hidden: the value is one word.
  EXPECT_EQ(ListedNames(), (Names{"John Smith", "First", "Second"}));
}

TEST_F(ListingRun, CaptureCopyOfTheWholeListing) {
  AddStats(1, 5, 12000);
  // The node column is one character wide, so node 12 shows as 1.
  LastCallerRecord call = MakeCall({"Night Owl", false, 12});
  call.SetLoginTime("23:50:00");
  call.SetLogoutTime("00:10");
  // With -1 for the seconds the time comes from the clock: 23:50 to 00:10 crosses midnight and
  // shows as 0:20.
  call.SetOnlineSeconds(-1);
  call.SetStarValue(1);
  call.SetReadMsgs(true);
  call.SetUploadBytes(123456789);
  // Shown in units of 1000 bytes with the rest dropped: 9999.
  call.SetDownloadBytes(9999999);
  board_.AppendRecord("LASTCALL.DAT", call);
  RunResult r = Run({"1", "5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(capture_.size(), 10u);
  // The copy is cut to 79 characters before "@CLS@" becomes ESC [2J.
  EXPECT_TRUE(capture_[0].starts_with("\x1b[2J ORVANE")) << capture_[0];
  // 79 characters less the 5 of "@CLS@", plus the 4 bytes of the escape: 78.
  EXPECT_EQ(capture_[0].size(), 4u + 79u - 5u);
  EXPECT_EQ(capture_[1], "");
  EXPECT_EQ(capture_[2],
            "Baud N Name             Group / Location       On-Time  Actions  H:MM Up-K Dn-K");
  EXPECT_EQ(capture_[3], std::string(79, '-'));
  EXPECT_EQ(capture_[4],
            " 9.6 1*Night Owl        Hometown               23:50:00 [-R----] 0:20 12mb 9999");
  EXPECT_EQ(capture_[5], "");
  EXPECT_EQ(capture_[6],
            " Calls:    5 / Y'day:    1 | U:     0 /      12 | D:     0 /      0 | Hrs:   0 ");
}

TEST_F(ListingRun, LocalScreenShowsTheListingInColour) {
  AddStats(1, 5, 0);
  AddCalls({{"Visible Caller"}});
  board_.WriteText("ORV-LIST.CFG", "COLOR1 = @X0E\r\n");
  RunResult r = Run({"1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(dump_.valid);
  const int row = dump_.FindRow("Visible Caller");
  ASSERT_GT(row, 0) << dump_.Text();
  // find counts from 0 and Attr from 1.
  const int column = static_cast<int>(dump_.Row(row).find("Visible Caller")) + 1;
  EXPECT_EQ(dump_.Attr(column, row), 0x0E);
  EXPECT_EQ(dump_.Attr(column - 1, row), 0x03);  // the marker's COLOR8
  EXPECT_EQ(dump_.Attr(1, row), 0x04);           // the rate's COLOR2
  const int title = dump_.FindRow("Version 1");
  ASSERT_GT(title, 0);
  EXPECT_EQ(dump_.Attr(1, title), 0x16);  // COLOR10
  EXPECT_EQ(dump_.FindRow("Baud N Name"), title + 2);
  EXPECT_EQ(dump_.FindRow("The Actions:"), row + 4);
}

TEST_F(ListingRun, TotalsFromArgumentOneToNodeCount) {
  for (int n = 1; n <= 5; ++n) AddStats(n, static_cast<int16_t>(n * 100), 0);
  board_.node = 2;
  board_.drop.SetDropNodeNumber(2);
  board_.WriteText("LASTCALL.DAT", "");
  // Nodes 2 to 4 are added up: 200 + 300 + 400 is 900, and three files give 3 for yesterday. Nodes
  // 1 and 5 have files too, so a wrong bound shows in the sum.
  board_.config.SetNodeCount(4);
  RunResult r = Run({"2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(capture_.size(), 6u);
  EXPECT_TRUE(capture_[5].starts_with(" Calls:  900 / Y'day:    3 |")) << capture_[5];

  board_.config.SetNodeCount(1);  // below argument 1: no totals at all
  r = Run({"2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(capture_.size(), 6u);
  EXPECT_TRUE(capture_[5].starts_with(" Calls:    0 / Y'day:    0 |")) << capture_[5];
}

TEST_F(ListingRun, EmptyAndPartRecordCallLogs) {
  AddStats(1, 5, 0);
  board_.WriteText("LASTCALL.DAT", "");
  RunResult r = Run({"1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(capture_.size(), 10u);  // header 4, no rows, footer 5, last line
  EXPECT_EQ(capture_[4], "");
  EXPECT_TRUE(capture_[5].starts_with(" Calls:"));

  // 400 bytes: two records and 60 stray bytes.
  std::string bytes;
  for (const char* name : {"Old", "New"}) {
    LastCallerRecord call = MakeCall({name});
    bytes.append(reinterpret_cast<const char*>(call.Data()), LastCallerRecord::kSize);
  }
  // The stray bytes stand at the end, where the newest call is looked for; only whole records may
  // count.
  bytes.append(60, '\x7F');
  board_.WriteText("LASTCALL.DAT", bytes);
  r = Run({"1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ListedNames(), (Names{"New", "Old"}));
}

TEST_F(ListingRun, MissingNodeStatisticsFile) {
  board_.WriteText("LASTCALL.DAT", "");
  RunResult r = Run({"1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string message = " " + board_.dir.Path() + "\\BBS1.DAT not found !";
  EXPECT_GT(dump_.FindRow(message), 0) << dump_.Text();
  EXPECT_TRUE(capture_.empty());  // the caller sees nothing of it
}

TEST_F(ListingRun, MissingCallLog) {
  AddStats(1, 5, 0);
  RunResult r = Run({"1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string message = " " + board_.dir.Path() + "\\LASTCALL.DAT not found !";
  EXPECT_GT(dump_.FindRow(message), 0) << dump_.Text();
  EXPECT_TRUE(capture_.empty());
}

TEST_F(ListingRun, DirectoryNamedLikeTheCallLogIsNoCallLog) {
  AddStats(1, 5, 0);
  // The name exists but is no file to read, and the door answers as if the log were missing.
  ASSERT_EQ(::mkdir(board_.Path("LASTCALL.DAT").c_str(), 0755), 0);
  RunResult r = Run({"1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(dump_.FindRow("LASTCALL.DAT not found !"), 0) << dump_.Text();
}

TEST_F(ListingRun, UnreadableCallLogIsARunTimeErrorNamingIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  AddStats(1, 5, 0);
  AddCalls({{"A"}});
  ASSERT_EQ(::chmod(board_.Path("LASTCALL.DAT").c_str(), 0), 0);
  RunResult r = Run({"1"});
  // Unlike a missing log, which ends with 0, a log that is there but cannot be opened ends the
  // door with the error's number.
  EXPECT_EQ(r.exit_code, 5);
  const int row = dump_.FindRow("Runtime error 5");
  ASSERT_GT(row, 0) << dump_.Text();
  EXPECT_NE(dump_.Row(row).find("LASTCALL.DAT"), std::string::npos) << dump_.Row(row);
}

TEST_F(ListingRun, BadRecordsStillMakeRows) {
  AddStats(1, 5, 0);
  LastCallerRecord junk;
  // A fixed pattern, the same in each run: bytes 7, 38, 69 and so on, wrapping at 256.
  for (int i = 0; i < LastCallerRecord::kSize; ++i)
    junk.Data()[i] = static_cast<uint8_t>(i * 31 + 7);
  // A nonzero byte here could mark the call as unlisted, and then there would be no row to check.
  junk.Data()[LastCallerRecord::kUnlisted.offset] = 0;
  // The smallest 32-bit value, written this way because 2147483648 does not fit an int before the
  // minus is applied.
  junk.SetOnlineSeconds(-2147483647 - 1);
  junk.SetUploadCount(-32768);
  board_.AppendRecord("LASTCALL.DAT", junk);
  RunResult r = Run({"1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(capture_.size(), 6u);
  EXPECT_EQ(capture_[5], "");  // one row, then the footer
}

}  // namespace
}  // namespace orv::test
