// What the one-liners wall does, as its callers meet it (the door test kit,
// orvane/testing.h). Built beside the door when GoogleTest is found; ctest
// runs it.
#include <gtest/gtest.h>
#include <orvane/testing.h>

#include <string>

using orv::EndReason;
using orv::testing::DoorOptions;
using orv::testing::DoorRun;

// Twelve lines on the wall, numbered.
const std::string kWall = [] {
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += "Old Caller: line " + std::to_string(100 + i) + "\n";
  return lines;
}();

DoorOptions Ada(int minutes = 60) {
  return {.caller = {.name = "Ada", .minutes = minutes}, .files = {{"ONELINER.TXT", kWall}}};
}

TEST(Oneliners, ShowsTheLastTenAndAddsTheLineTyped) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  EXPECT_FALSE(door.Screen().Contains("line 102"));
  EXPECT_TRUE(door.Screen().Contains("line 103"));
  EXPECT_TRUE(door.Screen().Contains("line 112"));
  door.Type("Hellp\x7fo wall\r");  // DEL erases
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(door.File("ONELINER.TXT"), kWall + "Ada: Hello wall\n");
}

TEST(Oneliners, TakesAtMostSixtyCharacters) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Paste(std::string(70, 'x') + "\r");
  door.WaitForExit();
  EXPECT_EQ(door.File("ONELINER.TXT"), kWall + "Ada: " + std::string(60, 'x') + "\n");
}

TEST(Oneliners, AnEmptyLineAddsNothing) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Type("\r");
  door.WaitForExit();
  EXPECT_EQ(door.File("ONELINER.TXT"), kWall);
}

TEST(Oneliners, AHangupMidLineKeepsTheWallWhole) {
  DoorRun door(ONELINERS, Ada());
  door.WaitFor("Your line, Ada:");
  door.Type("half a li");
  door.WaitFor("half a li");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
  EXPECT_EQ(door.File("ONELINER.TXT"), kWall);
}

TEST(Oneliners, TheTimeRunningOutMidLineKeepsTheWallWhole) {
  DoorRun door(ONELINERS, Ada(3));
  door.WaitFor("Your line, Ada:");
  door.Type("half");
  door.WaitFor("half");
  door.AdvanceClock(3);
  EXPECT_EQ(door.WaitForExit().end, EndReason::TimeUp);
  EXPECT_EQ(door.File("ONELINER.TXT"), kWall);
}
