#include "lastcall/totals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/process_runner.h"

namespace orv {
namespace {

class TotalsTest : public ::testing::Test {
 protected:
  // The extra bytes follow the one whole record; their 0x7F filler would add 32639 calls if it
  // were read as a second one.
  void WriteStats(int node, int16_t calls, int32_t upload_bytes, int extra_bytes = 0) {
    NodeStatsRecord r;
    r.SetCalls(calls);
    r.SetUploadBytes(upload_bytes);
    r.SetRecordOnlineSeconds(3600);
    std::string bytes(reinterpret_cast<const char*>(r.Data()), NodeStatsRecord::kSize);
    bytes.append(static_cast<size_t>(extra_bytes), '\x7F');
    test::WriteFile(dir_ / ("BBS" + std::to_string(node) + ".DAT"), bytes);
  }
  Text Home() const { return Text(dir_.Path()); }
  test::TempDir dir_;
};

TEST_F(TotalsTest, AddsNodesFromFirstToLast) {
  // Nodes 1 and 5 lie outside the range asked for, so a bound that is off by one changes the sum.
  for (int n = 1; n <= 5; ++n) WriteStats(n, static_cast<int16_t>(n * 10), n * 1000);
  const ListTotals t = ReadTotals(Home(), 2, 4);
  EXPECT_EQ(t.Calls, 20 + 30 + 40);
  EXPECT_EQ(t.UploadBytes, 2000 + 3000 + 4000);
  EXPECT_EQ(t.RecordOnlineSeconds, 3 * 3600);
  EXPECT_EQ(ReadTotals(Home(), 4, 3).Calls, 0);  // last below first: nothing
}

TEST_F(TotalsTest, UnreadableFilesAreLeftOut) {
  WriteStats(1, 1, 0);
  WriteStats(2, 2, 0, 350);                                      // a second record is not read
  // One byte short of a record. Taken anyway, its 0x0101 would add 257 calls.
  test::WriteFile(dir_ / "BBS3.DAT", std::string(349, '\x01'));  // no whole record
  ::mkdir((dir_ / "BBS4.DAT").c_str(), 0755);                    // not a file
  // BBS5.DAT missing
  WriteStats(6, 6, 0);
  // The file missing for node 5 must not end the loop, or the 6 would be lacking.
  EXPECT_EQ(ReadTotals(Home(), 1, 6).Calls, 1 + 2 + 6);
}

// One open a node: a name in another case is still found, a FIFO where a
// node's file would be is left out without waiting for a writer.
TEST_F(TotalsTest, FindsNamesInAnyCaseAndNeverWaitsOnAFifo) {
  WriteStats(1, 1, 0);
  NodeStatsRecord r;
  r.SetCalls(20);
  test::WriteFile(dir_ / "bbs2.dat",
                  std::string(reinterpret_cast<const char*>(r.Data()), NodeStatsRecord::kSize));
  ASSERT_EQ(::mkfifo((dir_ / "BBS3.DAT").c_str(), 0644), 0);
  WriteStats(4, 4, 0);
  EXPECT_EQ(ReadTotals(Home(), 1, 4).Calls, 1 + 20 + 4);
}

// The board's directory named in another case than it has, or as a DOS
// path through a drive: the same totals, each file found as before.
TEST_F(TotalsTest, AHomeNamedInAnotherCaseOrThroughADriveAddsUpTheSame) {
  const std::string board = dir_ / "Board";
  ASSERT_EQ(::mkdir(board.c_str(), 0755), 0);
  for (int n = 1; n <= 3; ++n) {
    NodeStatsRecord r;
    r.SetCalls(static_cast<int16_t>(n * 10));
    test::WriteFile(board + (n == 2 ? "/bbs2.dat" : "/BBS" + std::to_string(n) + ".DAT"),
                    std::string(reinterpret_cast<const char*>(r.Data()), NodeStatsRecord::kSize));
  }
  ::setenv("ORVANE_DRIVE_Q", dir_.Path().c_str(), 1);
  for (const std::string home : {board, dir_ / "BOARD", std::string("Q:\\board\\")}) {
    SCOPED_TRACE(home);
    EXPECT_EQ(ReadTotals(Text(home), 1, 3).Calls, 10 + 20 + 30);
  }
  ::unsetenv("ORVANE_DRIVE_Q");
}

// Every node of a full board from the first asked, with its gaps and files
// in another case, wrapping as the counts do.
TEST_F(TotalsTest, ManyNodesAddUpAsOneAfterTheOther) {
  constexpr int kNodes = 225;
  int16_t calls = 0;
  int32_t bytes = 0;
  for (int n = 1; n <= kNodes; ++n) {
    if (n % 7 == 0) continue;  // missing
    if (n % 11 == 0) {         // no whole record
      test::WriteFile(dir_ / ("BBS" + std::to_string(n) + ".DAT"), std::string(10, '\x01'));
      continue;
    }
    WriteStats(n, static_cast<int16_t>(n * 300),
               static_cast<int32_t>(static_cast<uint32_t>(n) * 40000000u));
    if (n % 13 == 0) {
      ::rename((dir_ / ("BBS" + std::to_string(n) + ".DAT")).c_str(),
               (dir_ / ("bbs" + std::to_string(n) + ".dat")).c_str());
    }
    if (n >= 5) {
      calls = static_cast<int16_t>(static_cast<uint16_t>(calls) + static_cast<uint16_t>(n * 300));
      bytes =
          static_cast<int32_t>(static_cast<uint32_t>(bytes) + static_cast<uint32_t>(n) * 40000000u);
    }
  }
  const ListTotals t = ReadTotals(Home(), 5, kNodes);
  EXPECT_EQ(t.Calls, calls);
  EXPECT_EQ(t.UploadBytes, bytes);
  int whole = 0;
  for (int n = 5; n <= kNodes; ++n) whole += n % 7 != 0 && n % 11 != 0;
  EXPECT_EQ(t.RecordOnlineSeconds, static_cast<int32_t>(whole * 3600));
}

TEST(AddNodeStatsTest, SixteenBitCountsWrapThirtyTwoBitSumsToo) {
  NodeStatsRecord r;
  r.SetCalls(30000);
  r.SetRecordDownloads(-20000);
  r.SetDownloadBytes(2000000000);
  r.SetOnlineSeconds(-7);
  ListTotals t;
  AddNodeStats(r, &t);
  AddNodeStats(r, &t);
  // Two times 30000 is 60000, which as a signed 16-bit number is -5536. The other sums wrap the
  // same way: -40000 becomes 25536, and 4000000000 becomes -294967296.
  EXPECT_EQ(t.Calls, static_cast<int16_t>(60000 - 65536));
  EXPECT_EQ(t.RecordDownloads, static_cast<int16_t>(-40000 + 65536));
  EXPECT_EQ(t.DownloadBytes, static_cast<int32_t>(4000000000LL - 4294967296LL));
  // Negative values are added as they are, not taken as 0.
  EXPECT_EQ(t.OnlineSeconds, -14);
}

TEST(NodeStatsFileNameTest, DecimalWithoutLeadingZeros) {
  EXPECT_EQ(NodeStatsFileName("C:\\BBS", 7).Str(), "C:\\BBS\\BBS7.DAT");
  EXPECT_EQ(NodeStatsFileName("C:\\BBS", 12).Str(), "C:\\BBS\\BBS12.DAT");
}

}  // namespace
}  // namespace orv
