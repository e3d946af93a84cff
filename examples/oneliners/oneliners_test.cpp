// What the one-liners wall does, as its callers meet it (the door test kit,
// orvane/testing.h). Built beside the door when GoogleTest is found; ctest
// runs it.
#include <gtest/gtest.h>
#include <orvane/door.h>
#include <orvane/testing.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using orv::EndReason;
using orv::testing::DoorOptions;
using orv::testing::DoorRun;

// Twelve lines on a wall the earlier version left in ONELINER.TXT.
const std::vector<std::string> kOldLines = [] {
  std::vector<std::string> lines;
  for (int i = 1; i <= 12; ++i) lines.push_back("Old Caller: line " + std::to_string(100 + i));
  return lines;
}();

std::string OldFile() {
  std::string file;
  for (const std::string& line : kOldLines) file += line + "\n";
  return file;
}

DoorOptions Ada(int minutes = 60) {
  return {.caller = {.name = "Ada", .minutes = minutes}, .files = {{"ONELINER.TXT", OldFile()}}};
}

// The wall as the door's store keeps it, oldest line first.
std::vector<std::string> Wall(const std::string& directory) {
  const orv::Store wall = orv::Store::Open(directory + "/ORVSTORE.DB", "oneliners");
  std::vector<std::string> lines;
  for (const std::string& key : wall.Keys("line:")) lines.push_back(wall.GetText(key).value());
  return lines;
}

std::vector<std::string> OldLinesAnd(const std::string& line) {
  std::vector<std::string> lines = kOldLines;
  lines.push_back(line);
  return lines;
}

TEST(Oneliners, ShowsTheLastTenAndAddsTheLineTyped) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  EXPECT_FALSE(door.Screen().Contains("line 102"));
  EXPECT_TRUE(door.Screen().Contains("line 103"));
  EXPECT_TRUE(door.Screen().Contains("line 112"));
  door.Type("Hellp\x7fo wall\r");  // DEL erases
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(Wall(door.Directory()), OldLinesAnd("Ada: Hello wall"));
}

TEST(Oneliners, TakesAtMostSixtyCharacters) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Paste(std::string(70, 'x') + "\r");
  door.WaitForExit();
  EXPECT_EQ(Wall(door.Directory()), OldLinesAnd("Ada: " + std::string(60, 'x')));
}

TEST(Oneliners, AnEmptyLineAddsNothing) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Type("\r");
  door.WaitForExit();
  EXPECT_EQ(Wall(door.Directory()), kOldLines);
}

TEST(Oneliners, AHangupMidLineKeepsTheWallWhole) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Type("half a li");
  door.WaitFor("half a li");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
  EXPECT_EQ(Wall(door.Directory()), kOldLines);
}

TEST(Oneliners, TheTimeRunningOutMidLineKeepsTheWallWhole) {
  DoorRun door(ONELINERS, Ada(3));
  door.WaitFor("Your line, Ada:");
  door.Type("half");
  door.WaitFor("half");
  door.AdvanceClock(3);
  EXPECT_EQ(door.WaitForExit().end, EndReason::TimeUp);
  EXPECT_EQ(Wall(door.Directory()), kOldLines);
}

// The earlier version's ONELINER.TXT is taken in by the first run only, and
// left as it was; the next caller sees the store's wall.
TEST(Oneliners, TheOldWallIsTakenInOnceAndLeftAsItWas) {
  char dir[] = "/tmp/oneliners-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char* line : {"first", "second"}) {
    DoorRun door(
        ONELINERS,
        {.caller = {.name = "Ada"}, .directory = dir, .files = {{"ONELINER.TXT", OldFile()}}});
    door.WaitFor("Your line, Ada:");
    EXPECT_TRUE(door.Screen().Contains("line 112"));
    door.Type(std::string(line) + "\r");
    door.WaitForExit();
    EXPECT_EQ(door.File("ONELINER.TXT"), OldFile());
  }
  std::vector<std::string> expected = OldLinesAnd("Ada: first");
  expected.push_back("Ada: second");
  EXPECT_EQ(Wall(dir), expected);
  std::filesystem::remove_all(dir);
}

// Without an old file the wall starts empty; what is typed is the caller's
// text, shown as it was typed to the next caller.
TEST(Oneliners, ANewWallShowsTheLinesAddedAsText) {
  char dir[] = "/tmp/oneliners-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  {
    DoorRun door(ONELINERS, {.caller = {.name = "Ada"}, .directory = dir});
    door.WaitFor("Your line, Ada:");
    door.Type("@CLS@ is no code here\r");
    door.WaitForExit();
  }
  DoorRun next(ONELINERS, {.caller = {.name = "Bob"}, .directory = dir});
  next.WaitFor("Your line, Bob:");
  EXPECT_TRUE(next.Screen().Contains("Ada: @CLS@ is no code here"));
  next.Type("\r");
  next.WaitForExit();
  EXPECT_EQ(Wall(dir), std::vector<std::string>{"Ada: @CLS@ is no code here"});
  std::filesystem::remove_all(dir);
}
