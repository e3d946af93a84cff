/*
 * Checks how one call is put into the last-callers log and counted in a node's statistics file. A
 * drop file built in memory goes through CallOfDropFile into a LastCallerRecord, AppendCall adds
 * that record to the log, and the tests read the bytes back from disk to compare. CountNodeCall is
 * checked the same way through the statistics file. The failing cases also look at what is left on
 * disk: after a write cut short, the old contents must be there byte for byte.
 */
#include "lastcall/own_call_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lastcall/call_log_walk.h"
#include "orvane/platform/dos/dos_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

BoardDropFile Caller(const std::string& name) {
  BoardDropFile c;
  c.user_name = name;
  c.real_name = "Real " + name;
  c.location = "Duluth, MN";
  c.line.kind = BoardLine::Kind::kSocket;
  c.line.baud = 115200;
  return c;
}

// The division rounds down, so loose bytes after the last whole record are dropped without a sign.
// Tests that care about such a tail compare the file's size as well.
std::vector<LastCallerRecord> ReadLog(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  std::vector<LastCallerRecord> calls(bytes.size() / LastCallerRecord::kSize);
  for (size_t i = 0; i < calls.size(); ++i) {
    std::memcpy(calls[i].Data(), bytes.data() + i * LastCallerRecord::kSize,
                LastCallerRecord::kSize);
  }
  return calls;
}

TEST(CallOfDropFile, TakesTheCallersFactsIntoTheRecord) {
  BoardDropFile c = Caller("kimt");
  c.uploads = 3;
  c.downloads = 70000;  // beyond the record's 16 bits: held at the most
  c.upload_k = 12;
  c.download_k = 5000000;  // 5 GB: beyond 32 bits of bytes
  const LastCallerRecord r = CallOfDropFile(c, 7, "23:59:58", 115200);
  EXPECT_EQ(r.Node(), 7);
  EXPECT_EQ(r.UserName(), Text("kimt"));
  EXPECT_EQ(r.Location(), Text("Duluth, MN"));
  // Login and logout both come from the one time passed in, cut to hours and minutes, which is why
  // the time online is 0.
  EXPECT_EQ(r.LoginTime(), Text("23:59"));
  EXPECT_EQ(r.LogoutTime(), Text("23:59"));
  EXPECT_EQ(r.OnlineSeconds(), 0);
  EXPECT_EQ(r.BaudText(), Text("115200"));
  EXPECT_EQ(r.UploadCount(), 3);
  EXPECT_EQ(r.DownloadCount(), INT16_MAX);
  EXPECT_EQ(r.UploadBytes(), 12 * 1024);
  // The most whole kilobytes that fit in 31 bits: 2147483647 / 1024 is 2097151, and times 1024
  // that gives 2147482624, not INT32_MAX itself.
  EXPECT_EQ(r.DownloadBytes(), INT32_MAX / 1024 * 1024);
  // No drop file says what this call did.
  EXPECT_FALSE(r.Uploaded() || r.Downloaded() || r.Unlisted() || r.LostCarrier());
  EXPECT_EQ(r.StarValue(), 0);
}

TEST(CallOfDropFile, LongTextsAreCutAndALocalCallerIsLocal) {
  BoardDropFile c = Caller(std::string(40, 'N'));
  c.location = std::string(60, 'L');
  c.line.kind = BoardLine::Kind::kLocal;
  const LastCallerRecord r = CallOfDropFile(c, 1, "08:00:00", 0);
  EXPECT_EQ(r.UserName(), Text(std::string(30, 'N')));
  EXPECT_EQ(r.Location(), Text(std::string(39, 'L')));
  EXPECT_EQ(r.BaudText(), Text("Local"));

  c.user_name.clear();  // a format with the real name only
  c.real_name = "Kim Tran";
  EXPECT_EQ(CallOfDropFile(c, 1, "08:00", 0).UserName(), Text("Kim Tran"));
}

// The log and the statistics sit in the test's own temporary directory, and neither exists until a
// test makes it.
class OwnCallLogTest : public ::testing::Test {
 protected:
  std::string Log() const { return dir_ / "LASTCALL.DAT"; }
  std::string Stats() const { return dir_ / "BBS3.DAT"; }
  bool Append(const std::string& name) {
    // A fresh string for the call, so why_ tells of the latest append and keeps no reason from an
    // earlier one.
    std::string why;
    const bool ok = AppendCall(Log(), CallOfDropFile(Caller(name), 3, "12:00", 2400), &why);
    why_ = why;
    return ok;
  }
  test::TempDir dir_;
  std::string why_;
};

TEST_F(OwnCallLogTest, AMissingLogIsCreatedAndCallsFollowInOrder) {
  ASSERT_TRUE(Append("first")) << why_;
  ASSERT_TRUE(Append("second")) << why_;
  const auto calls = ReadLog(Log());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::ReadFile(Log()).size(), 2u * LastCallerRecord::kSize);
  EXPECT_EQ(calls[0].UserName(), Text("first"));
  EXPECT_EQ(calls[1].UserName(), Text("second"));
}

// The listing reads a log of 400 bytes as two records; the new call takes the
// place of the 60 loose bytes, so the listing's newest is the new call.
TEST_F(OwnCallLogTest, APartRecordAtTheEndGivesWayToTheNewCall) {
  ASSERT_TRUE(Append("one"));
  ASSERT_TRUE(Append("two"));
  {
    TextFile f;
    ASSERT_EQ(f.Append(Text(Log())), kDosOk);
    ASSERT_EQ(f.Write(std::string(60, '\x7F')), kDosOk);
  }
  ASSERT_TRUE(Append("three")) << why_;
  const auto calls = ReadLog(Log());
  // Had the loose bytes stayed, the file would be 60 bytes longer and the third record read back
  // would begin with them.
  EXPECT_EQ(test::ReadFile(Log()).size(), 3u * LastCallerRecord::kSize);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].UserName(), Text("three"));
  EXPECT_EQ(calls[2].Node(), 3);
}

TEST_F(OwnCallLogTest, AFullDiskLeavesTheLogAsItWas) {
  ASSERT_TRUE(Append("one"));
  ASSERT_TRUE(Append("two"));
  const std::string before = test::ReadFile(Log());
  {
    // Room for 60 more bytes only: the write is cut short.
    test::FileSizeLimit full(2 * LastCallerRecord::kSize + 60);
    EXPECT_FALSE(Append("three"));
  }
  EXPECT_FALSE(why_.empty());
  EXPECT_EQ(test::ReadFile(Log()), before);
}

TEST_F(OwnCallLogTest, NotAPlainFileIsRefused) {
  // Opening a FIFO just to write can block until a reader comes, and none does here, so the append
  // has to refuse it without waiting.
  ASSERT_EQ(::mkfifo(Log().c_str(), 0644), 0);
  EXPECT_FALSE(Append("x"));
  EXPECT_EQ(why_, "not a plain file");
  std::string why;
  ASSERT_EQ(::mkdir(Stats().c_str(), 0755), 0);
  EXPECT_FALSE(CountNodeCall(Stats(), &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(OwnCallLogTest, ThreadsAppendingAtOnceLoseNoCall) {
  constexpr int kWriters = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([this, w] {
      for (int i = 0; i < kEach; ++i) {
        // The fixture's Append is not used here because it stores into why_, which the threads
        // would then write at the same time.
        std::string why;
        const LastCallerRecord call = CallOfDropFile(
            Caller("w" + std::to_string(w) + "-" + std::to_string(i)), w + 1, "12:00", 2400);
        EXPECT_TRUE(AppendCall(Log(), call, &why)) << why;
      }
    });
  }
  for (auto& t : writers) t.join();
  const auto calls = ReadLog(Log());
  ASSERT_EQ(calls.size(), static_cast<size_t>(kWriters * kEach));
  // The number expected next from each writer. Writers may interleave freely, but the node, w + 1,
  // tells whose call a record is.
  std::vector<int> next(kWriters, 0);
  for (const auto& c : calls) {
    const int w = c.Node() - 1;
    // Checked before w is used as an index into next, since a torn record could hold any node.
    ASSERT_GE(w, 0);
    ASSERT_LT(w, kWriters);
    // Each writer's calls whole and in its own order.
    EXPECT_EQ(c.UserName(), Text("w" + std::to_string(w) + "-" + std::to_string(next[w]++)));
  }
}

NodeStatsRecord ReadStats(const std::string& path) {
  NodeStatsRecord r;
  const std::string bytes = test::ReadFile(path);
  // EXPECT, because ASSERT cannot be used in a function that returns a value. The copy below
  // therefore still runs on a wrong size, and std::min keeps it inside both buffers.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(NodeStatsRecord::kSize));
  std::memcpy(r.Data(), bytes.data(), std::min(bytes.size(), sizeof(NodeStatsRecord)));
  return r;
}

TEST_F(OwnCallLogTest, NodeStatisticsAreCreatedThenCounted) {
  std::string why;
  ASSERT_TRUE(CountNodeCall(Stats(), &why)) << why;
  EXPECT_EQ(ReadStats(Stats()).Calls(), 1);
  ASSERT_TRUE(CountNodeCall(Stats(), &why)) << why;
  EXPECT_EQ(ReadStats(Stats()).Calls(), 2);
}

TEST_F(OwnCallLogTest, NodeStatisticsKeepTheBoardsOtherFigures) {
  NodeStatsRecord r;
  r.Clear();
  // One below the top: the first count reaches 32767 and the second has to stay there.
  r.SetCalls(INT16_MAX - 1);
  r.SetUploads(5);
  r.SetRecordOnlineSeconds(7200);
  test::WriteFile(Stats(), std::string(reinterpret_cast<const char*>(r.Data()), r.kSize));
  std::string why;
  ASSERT_TRUE(CountNodeCall(Stats(), &why));
  ASSERT_TRUE(CountNodeCall(Stats(), &why));
  const NodeStatsRecord after = ReadStats(Stats());
  EXPECT_EQ(after.Calls(), INT16_MAX);  // held at the most, never negative
  EXPECT_EQ(after.Uploads(), 5);
  EXPECT_EQ(after.RecordOnlineSeconds(), 7200);
}

TEST_F(OwnCallLogTest, NodeStatisticsOnAFullDiskStayAsTheyWere) {
  test::WriteFile(Stats(), std::string(100, '\x01'));  // no whole record yet
  std::string why;
  {
    // Above the 100 bytes present but below a whole record, so a write can get partway before it
    // fails.
    test::FileSizeLimit full(200);
    EXPECT_FALSE(CountNodeCall(Stats(), &why));
  }
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(test::ReadFile(Stats()), std::string(100, '\x01'));
}

}  // namespace
}  // namespace orv
