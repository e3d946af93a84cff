// What the message wall does, as its callers meet it (the door test kit,
// orvane/testing.h). Built beside the door when GoogleTest is found; ctest
// runs it.
#include <gtest/gtest.h>
#include <orvane/testing.h>

#include <string>

using orv::EndReason;
using orv::testing::DoorOptions;
using orv::testing::DoorRun;
using orv::testing::Key;

// Two messages on the wall; Bob's is full of codes, which are only letters.
const std::string kWall =
    "Cy\tThe first\tHello wall\n"
    "Bob\t@HANGUP@ news\tcall @CLS@ me\t\tbye\n";

DoorOptions Ada(int minutes = 60, bool ansi = true) {
  return {.caller = {.name = "Ada", .minutes = minutes, .ansi = ansi},
          .files = {{"WALL.TXT", kWall}}};
}

// From the menu to the editor, the subject typed.
void StartMessage(DoorRun& door, const std::string& subject) {
  door.WaitFor("2 messages");
  door.Type("w");
  door.WaitFor("Subject:");
  door.Type(subject + "\r");
  door.WaitFor("Ctrl-Z saves");
}

TEST(Lightbar, AMessageWrittenInTheEditorGoesOnTheWall) {
  DoorRun door(LIGHTBAR, Ada());
  StartMessage(door, "Tea at five");
  door.Type("Bring cups\rand a kettle\x1a");  // Ctrl-Z saves
  door.WaitFor("3 messages");
  EXPECT_EQ(door.File("WALL.TXT"), kWall + "Ada\tTea at five\tBring cups\tand a kettle\n");
  door.Type("q");
  door.WaitFor("Bye, Ada.");
  EXPECT_EQ(door.WaitForExit().code, 0);
}

TEST(Lightbar, APopupPicksAMessageAndAWindowShowsItsCodesAsLetters) {
  DoorRun door(LIGHTBAR, Ada());
  door.WaitFor("2 messages");
  door.Press(Key::Down);  // the bar to "Write" and back to "Read"
  door.Press(Key::Up);
  door.Type("\r");
  door.WaitFor("Pick a message");
  EXPECT_TRUE(door.Screen().Contains("@HANGUP@ news (Bob)"));  // the newest is highlighted
  door.Type("\r");
  door.WaitFor("From Bob");
  EXPECT_TRUE(door.Screen().Contains("call @CLS@ me"));
  EXPECT_TRUE(door.Screen().Contains("bye"));
  door.Type(" ");  // the window closes, the menu is back
  door.WaitFor([](const orv::testing::Screen& s) { return !s.Contains("From Bob"); },
               "the window closed");
  door.Type("r");
  door.WaitFor("Pick a message");
  door.Press(Key::Up);
  door.Type("\r");
  door.WaitFor("From Cy");
  EXPECT_TRUE(door.Screen().Contains("Hello wall"));
  door.Type(" q");
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(door.File("WALL.TXT"), kWall);
}

TEST(Lightbar, EscInTheFieldOrAnAbandonedTextAddsNothing) {
  DoorRun door(LIGHTBAR, Ada());
  door.WaitFor("2 messages");
  door.Type("w");
  door.WaitFor("Subject:");
  door.Type("Never mind\x1b");  // Esc: no subject, back to the menu
  door.WaitFor([](const orv::testing::Screen& s) { return !s.Contains("Subject:"); },
               "the window closed");
  StartMessage(door, "Second thoughts");
  door.Type("Not this\x1b");  // Esc asks, Y abandons
  door.WaitFor("Abandon the text (Y/N)?");
  door.Type("y");
  door.WaitFor([](const orv::testing::Screen& s) { return !s.Contains("Ctrl-Z saves"); },
               "the editor gone");
  door.Type("q");
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(door.File("WALL.TXT"), kWall);
}

TEST(Lightbar, AHangupMidMessageKeepsTheWallWhole) {
  DoorRun door(LIGHTBAR, Ada());
  StartMessage(door, "Half");
  door.Type("half a mess");
  door.WaitFor("half a mess");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
  EXPECT_EQ(door.File("WALL.TXT"), kWall);
}

TEST(Lightbar, TheTimeRunningOutMidMessageKeepsTheWallWhole) {
  DoorRun door(LIGHTBAR, Ada(3));
  StartMessage(door, "Late");
  door.Type("half");
  door.WaitFor("half");
  door.AdvanceClock(3);
  EXPECT_EQ(door.WaitForExit().end, EndReason::TimeUp);
  EXPECT_EQ(door.File("WALL.TXT"), kWall);
}

// A caller without ANSI: numbered menus, a plain line and the line editor.
TEST(Lightbar, ACallerWithoutAnsiWritesLineAfterLine) {
  DoorRun door(LIGHTBAR, Ada(60, false));
  door.WaitFor("1-3 or the item's key");
  door.Type("2\r");
  door.WaitFor("Subject:");
  door.Type("Plain\r");
  door.WaitFor("/s on a line alone saves");
  door.Type("one line\r/s\r");
  door.WaitFor("3 messages");
  door.Type("1\r");  // read the wall: the messages numbered
  door.WaitFor("Pick a message");
  door.Type("1\r");
  door.WaitFor("From Cy");
  door.WaitFor("Hello wall");
  door.Type(" q");
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(door.File("WALL.TXT"), kWall + "Ada\tPlain\tone line\n");
  EXPECT_EQ(door.Received().find('\x1b'), std::string::npos) << "no sequence at all";
}
