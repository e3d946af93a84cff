#include "orvane/doorkit/supervision/log.h"

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/testing.h"
#include "tests/supervision/kit_fixture.h"
#include "tests/support/file_size_limit.h"

namespace orv::test {
namespace {

class LogTest : public KitFixture {
 protected:
  // A missing log reads as empty; tests that care about the difference ask PathExists.
  std::string Log() { return PathExists(LogPath()) ? ReadFile(LogPath()) : std::string(); }
  std::string LogPath() { return dir_ / "LOG3.TXT"; }
};

TEST_F(LogTest, EntriesAndSeparatorsAppend) {
  WriteLog("Sysop started linechat.");
  SetClock(12, 7, 9);
  WriteLog(Text());
  EXPECT_EQ(Log(),
            "12:00:30  Sysop started linechat.\r\n"
            "-----------------------------05-06-24 12:07:09-----------------------------\r\n");
}

TEST_F(LogTest, AnExistingLogIsKept) {
  WriteFile(LogPath(), "old line\r\n");
  WriteLog("next");
  EXPECT_EQ(Log(), "old line\r\n12:00:30  next\r\n");
}

TEST_F(LogTest, LongEntryIsCutAt255) {
  WriteLog(Text(std::string(300, 'z')));
  // The limit of 255 includes the stamp but not the line end: 10 characters of time and spaces
  // leave 245 of the 300.
  EXPECT_EQ(Log(), "12:00:30  " + std::string(245, 'z') + "\r\n");
}

TEST_F(LogTest, LocalSessionsAreNotLogged) {
  Drop().SetLocalSession(true);
  WriteLog("anything");
  WriteLog(Text());
  EXPECT_FALSE(PathExists(LogPath()));
}

TEST_F(LogTest, UnwritableLogIsIgnored) {
  Config().SetLogPath(Text(dir_ / "no/such/dir"));
  WriteLog("lost");  // must neither stop nor throw
  EXPECT_FALSE(PathExists(dir_ / "no"));
}

TEST_F(LogTest, LineCutShortByAFullDiskIsTakenBack) {
  WriteLog("first");
  const std::string before = Log();
  {
    // Room for a few bytes of the next line only.
    const FileSizeLimit full(before.size() + 5);
    // Only "12:00" fits within the five bytes. That fragment must be removed, or the next entry
    // would be glued to it once there is room again.
    WriteLog("Sysop started linechat.");
  }
  EXPECT_EQ(Log(), before);
  SetClock(12, 1, 0);
  WriteLog("Sysop ended linechat.");
  EXPECT_EQ(Log(), "12:00:30  first\r\n12:01:00  Sysop ended linechat.\r\n");
}

TEST_F(LogTest, LockOutAppendsTheNameEachTime) {
  Drop().SetSecurityLevel(50);
  // Called twice to show that the list is appended to and not searched for the name.
  LockOutCaller();
  LockOutCaller();
  EXPECT_EQ(ReadFile(dir_ / "BLACKLIS.TXT"), "JOE CALLER\r\nJOE CALLER\r\n");
  EXPECT_EQ(Drop().SecurityLevel(), 0);
  EXPECT_TRUE(Drop().LockedOut());
}

// A stored name with a line break or other control characters stays one
// line of the blacklist, each such character a "?".
TEST_F(LogTest, LockOutWritesControlCharactersOfTheNameAsQuestionMarks) {
  Drop().SetUserName(Text("EVE\r\nSYSOP\x1B[2J\x7F\t"));
  LockOutCaller();
  EXPECT_EQ(ReadFile(dir_ / "BLACKLIS.TXT"), "EVE??SYSOP?[2J??\r\n");
  EXPECT_TRUE(Drop().LockedOut());
}

TEST_F(LogTest, LockOutWithoutItsDirectoryStops) {
  Config().SetHomePath(Text(dir_ / "missing"));
  bool stopped = false;
  try {
    LockOutCaller();
  } catch (const TerminateSignal& signal) {
    stopped = true;
    EXPECT_NE(signal.code, 0);  // the run-time I/O error of the failed open
  }
  EXPECT_TRUE(stopped);
  // The failed open stops the routine before the caller is marked, so the flag never claims a
  // lock-out that was not recorded.
  EXPECT_FALSE(Drop().LockedOut());
}

}  // namespace
}  // namespace orv::test
