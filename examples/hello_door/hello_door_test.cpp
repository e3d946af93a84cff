// What hello_door does, as its callers meet it (the door test kit,
// orvane/testing.h). Built beside the door when GoogleTest is found; ctest
// runs it.
#include <gtest/gtest.h>
#include <orvane/testing.h>

using orv::EndReason;
using orv::testing::DoorRun;

TEST(HelloDoor, GreetsTheCallerByNameWithTheMinutesLeftAndEndsAtAKey) {
  DoorRun door(HELLO_DOOR, {.caller = {.name = "Ada Byron", .minutes = 30}});
  door.WaitFor("Hello, Ada Byron, welcome to the door!");
  door.WaitFor("You have 30 minutes left.");
  door.WaitFor("Press any key to continue");
  // The key lets PressKeyPrompt return, and main then closes the door and terminates with code 0.
  door.Type(" ");
  EXPECT_EQ(door.WaitForExit().code, 0);
}

TEST(HelloDoor, ShowsTheBoardsHelloFileInItsColours) {
  // X0B is background 0 and foreground 11, the number checked in the cell below.
  DoorRun door(HELLO_DOOR, {.files = {{"HELLO.ORV", "@X0BThe board says hello.\r\n"}}});
  door.WaitFor("Press any key");
  const auto place = door.Screen().Find("The board says hello.");
  // Stops the test here when the text is not found, since `place` is dereferenced next.
  ASSERT_TRUE(place) << door.Screen().Picture();
  EXPECT_EQ(door.Screen().CellAt(place->column, place->row).Foreground(), 11);  // light cyan
}

TEST(HelloDoor, ANameThatLooksLikeACodeIsShownAsTyped) {
  // main sends the name through DoorWriteText, apart from the texts that carry colour codes.
  DoorRun door(HELLO_DOOR, {.caller = {.name = "@X0C@HANGUP@"}});
  door.WaitFor("Hello, @X0C@HANGUP@, welcome");
  door.Type(" ");
  EXPECT_EQ(door.WaitForExit().code, 0);
}

TEST(HelloDoor, TheCallersTimeRunsOutAtTheKeyPrompt) {
  DoorRun door(HELLO_DOOR, {.caller = {.minutes = 5}});
  door.WaitFor("Press any key");
  // 300 - 180 leaves about 120 seconds: under the warning limit of 180, but not yet under 1.
  door.AdvanceClock(3);
  door.WaitFor("only a few minutes of your time are left!");
  // Now nothing is left, so the session ends without a key.
  door.AdvanceClock(2);
  EXPECT_EQ(door.WaitForExit().end, EndReason::TimeUp);
}

TEST(HelloDoor, AHangupAtTheKeyPromptEndsIt) {
  DoorRun door(HELLO_DOOR);
  door.WaitFor("Press any key");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
}
