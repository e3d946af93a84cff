/*
 * Writes small call logs to a temporary folder and checks which names a walk yields, from the
 * newest record back to the oldest. The fixture turns a list of calls into raw records, opens the
 * file, and collects names until the walk reports its end. The cases cover the count limit, hidden
 * callers, part records, logs longer than one read block, and a file that shrinks under an open
 * walk. The hidden names live in the fixture, so a test adds them before it lists.
 */
#include "lastcall/call_log_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/process_runner.h"

namespace orv {
namespace {

struct Call {
  std::string name;
  bool unlisted = false;
};

class CallLogWalkTest : public ::testing::Test {
 protected:
  // Writes the calls, oldest first, plus `tail` stray bytes.
  void WriteLog(const std::vector<Call>& calls, int tail = 0) {
    std::string bytes;
    for (const Call& c : calls) {
      LastCallerRecord r;
      r.SetUserName(Text(c.name));
      r.SetUnlisted(c.unlisted);
      bytes.append(reinterpret_cast<const char*>(r.Data()), LastCallerRecord::kSize);
    }
    // Stray bytes follow the last whole record, so a walk that took its start from the file's end
    // without rounding down would read shifted records.
    bytes.append(static_cast<size_t>(tail), '\x55');
    test::WriteFile(Path(), bytes);
  }
  std::string Path() const { return dir_ / "LASTCALL.DAT"; }

  // The names listed, newest first.
  std::vector<std::string> Listed(int count) {
    RecordFile file;
    EXPECT_EQ(file.Open(Text(Path()), LastCallerRecord::kSize), kDosOk);
    CallLogWalk walk(file, Text(Path()), count, hidden_);
    std::vector<std::string> names;
    LastCallerRecord r;
    while (walk.Next(&r)) names.push_back(r.UserName().Str());
    return names;
  }

  test::TempDir dir_;
  // Every walk made by Listed uses this list; it starts empty, so by default only the unlisted
  // mark hides a call.
  HiddenNames hidden_;
};

using Names = std::vector<std::string>;

TEST_F(CallLogWalkTest, CountsFromTheNewest) {
  WriteLog({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  EXPECT_EQ(Listed(3), (Names{"e", "d", "c"}));
  EXPECT_EQ(Listed(10), (Names{"e", "d", "c", "b", "a"}));  // more than the file holds
  EXPECT_EQ(Listed(1), (Names{"e"}));
}

TEST_F(CallLogWalkTest, CountOfZeroOrLessExaminesOnlyTheNewest) {
  WriteLog({{"a"}, {"b"}});
  for (int count : {0, -1, -32768}) EXPECT_EQ(Listed(count), (Names{"b"})) << count;
  WriteLog({{"a"}, {"b", true}});
  // The newest call is unlisted here, and the walk stops after it instead of going back to "a".
  for (int count : {0, -5}) EXPECT_TRUE(Listed(count).empty()) << count;
}

TEST_F(CallLogWalkTest, HiddenCallsDoNotCount) {
  hidden_.Add("Sysop");
  WriteLog({{"a"}, {"b"}, {"c"}, {"d"}, {"SYSOP"}, {"e", true}});
  EXPECT_EQ(Listed(3), (Names{"d", "c", "b"}));
  // Everything hidden: the walk ends at the oldest record.
  WriteLog({{"sysop"}, {"x", true}, {"Sysop"}});
  EXPECT_TRUE(Listed(10).empty());
}

TEST_F(CallLogWalkTest, LongLogsListTheSameAcrossReadBlocks) {
  // Enough records for several read blocks, growing ones included; counts
  // that end inside a block, at its edge and past the oldest record.
  std::vector<Call> calls;
  // Indexes 3, 10, up to 997 are unlisted, 143 in all, which leaves 857 names: count 857 takes
  // exactly all of them and 858 asks for one too many.
  for (int i = 0; i < 1000; ++i) calls.push_back({"c" + std::to_string(i), i % 7 == 3});
  WriteLog(calls, 100);
  for (int count : {1, 15, 16, 17, 48, 300, 857, 858, 2000}) {
    Names expected;
    for (int i = 999; i >= 0 && static_cast<int>(expected.size()) < count; --i) {
      if (!calls[static_cast<size_t>(i)].unlisted)
        expected.push_back(calls[static_cast<size_t>(i)].name);
    }
    EXPECT_EQ(Listed(count), expected) << count;
  }
}

TEST_F(CallLogWalkTest, EmptyFileAndPartRecords) {
  WriteLog({});
  EXPECT_TRUE(Listed(10).empty());
  // One record is 170 bytes, so 169 stray bytes are one short of a record.
  WriteLog({}, 169);
  EXPECT_TRUE(Listed(10).empty());
  WriteLog({{"a"}, {"b"}}, 60);  // 400 bytes: two records
  EXPECT_EQ(Listed(10), (Names{"b", "a"}));
}

TEST_F(CallLogWalkTest, FileCutShortWhileListingIsARunTimeError) {
  WriteLog({{"a"}, {"b"}, {"c"}});
  RecordFile file;
  ASSERT_EQ(file.Open(Text(Path()), LastCallerRecord::kSize), kDosOk);
  // The walk gets a name other than the path opened, so finding it on the screen proves that the
  // message uses the walk's own argument.
  CallLogWalk walk(file, "C:\\BOARD\\LASTCALL.DAT", 10, hidden_);
  // The file must shrink after the walk is built; cut earlier, it would just be an empty log.
  ASSERT_EQ(truncate(Path().c_str(), 0), 0);
  SetTerminateThrowsForTests(true);
  LastCallerRecord r;
  // Stays -1 if Next returns normally, which then fails the comparison with 100.
  int code = -1;
  try {
    walk.Next(&r);
  } catch (const TerminateSignal& s) {
    code = s.code;
  }
  SetTerminateThrowsForTests(false);
  EXPECT_EQ(code, 100);
  bool named = false;
  for (int row = 1; row <= Screen().Rows(); ++row) {
    named = named ||
            Screen().RowText(row).View().find("C:\\BOARD\\LASTCALL.DAT") != std::string_view::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace orv
