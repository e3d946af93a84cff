// What the number game does, as its callers meet it (the door test kit,
// orvane/testing.h). Built beside the game when GoogleTest is found; ctest
// runs it.
#include <gtest/gtest.h>
#include <orvane/testing.h>

#include <fstream>
#include <iterator>
#include <string>

using orv::EndReason;
using orv::testing::DoorOptions;
using orv::testing::DoorRun;

// The game's menu as it ships, and the best round so far when there is one.
DoorOptions Ada(const std::string& best = "") {
  std::ifstream menu(GUESS_MENU, std::ios::binary);
  DoorOptions o{.caller = {.name = "Ada"}, .sysop_console = true};
  o.files["GUESS.ORV"] = std::string(std::istreambuf_iterator<char>(menu), {});
  if (!best.empty()) o.files["GUESS.TXT"] = best;
  return o;
}

// One round from the menu, halving the range at each "Higher." or "Lower.":
// the tries it took, 0 when it took more than seven.
int PlayRound(DoorRun& door) {
  door.WaitFor("Your choice:");
  door.Type("p");
  int low = 1, high = 100;
  for (int tries = 1; tries <= 7; ++tries) {
    door.WaitFor("(1-100):");
    const int guess = (low + high) / 2;
    door.Type(std::to_string(guess) + "\r");
    const size_t answer = door.WaitForAny({"Higher.", "Lower.", "Right, Ada, in "});
    if (answer == 2) {
      door.WaitFor(std::to_string(tries) + " tries!");
      return tries;
    }
    if (answer == 0) {
      low = guess + 1;
    } else {
      high = guess - 1;
    }
  }
  return 0;
}

TEST(Guess, HalvingFindsTheNumberAndTheBestRoundIsKeptAtQuit) {
  DoorRun door(GUESS, Ada());
  const int tries = PlayRound(door);
  ASSERT_GE(tries, 1);
  door.WaitFor("Press any key");  // the result is read before the menu comes back
  door.Type(" ");
  door.WaitFor("Your choice:");
  door.Type("b");
  door.WaitFor("Best round: " + std::to_string(tries) + " tries");
  door.Type("q");
  door.WaitFor("Bye, Ada.");
  EXPECT_EQ(door.WaitForExit().code, 0);
  EXPECT_EQ(door.File("GUESS.TXT"), std::to_string(tries) + "\n");
}

TEST(Guess, AHangupInARoundStillSavesTheBest) {
  DoorRun door(GUESS, Ada("12\n"));
  const int tries = PlayRound(door);
  ASSERT_GE(tries, 1);
  door.Type(" ");
  door.WaitFor("Your choice:");
  door.Type("p");
  door.WaitFor("(1-100):");
  door.Type("5");
  door.Hangup();
  EXPECT_EQ(door.WaitForExit().end, EndReason::CarrierLost);
  EXPECT_EQ(door.File("GUESS.TXT"), std::to_string(tries) + "\n");
}

TEST(Guess, TheSysopsHangupKeepsTheBestSoFar) {
  DoorRun door(GUESS, Ada("9\n"));
  door.WaitFor("Your choice:");
  door.SysopAlt('h');
  EXPECT_EQ(door.WaitForExit().end, EndReason::SysopHangup);
  EXPECT_EQ(door.File("GUESS.TXT"), "9\n");
}

// A caller without ANSI plays the same game in plain lines: no window, no
// colour, not one escape sequence.
TEST(Guess, ACallerWithoutAnsiPlaysInPlainLines) {
  DoorOptions o = Ada();
  o.caller.ansi = false;
  DoorRun door(GUESS, o);
  ASSERT_GE(PlayRound(door), 1);
  door.WaitFor("Press any key");
  EXPECT_FALSE(door.Screen().Contains("A round: 1 to 100"));
  EXPECT_EQ(door.Received().find('\x1b'), std::string::npos);
  door.Type(" ");
  door.WaitFor("Your choice:");
  door.Type("q");
  EXPECT_EQ(door.WaitForExit().code, 0);
}
