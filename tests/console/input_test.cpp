/*
 * Queues keys on the local console and checks what the key routines do with them: the value they
 * return, the session and drop state they change, and what they leave on the screen. Keys must be
 * queued before the call, because the routines wait while nothing is there. Some sysop keys keep
 * GetKey waiting, so those tests append a plain "k" and expect it back; others end the call with
 * 0. Keys that end the program surface as an exception carrying the exit code.
 */
#include "orvane/doorkit/console/input.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/console/console_fixture.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// An extended key as the keyboard gives it: 0, then the scan code.
std::string Ext(uint8_t scan) {
  // The length is given explicitly because a bare "\0" literal would convert to an empty string
  // and lose the lead byte.
  return std::string(1, '\0') + static_cast<char>(scan);
}

// Codes 120 to 129 run from Alt-1 through Alt-9 to Alt-0, which makes Alt-0 the tenth page.
constexpr uint8_t kF10 = 68, kAltI = 23, kPgUp = 73, kPgDn = 81, kAltX = 45, kAltH = 35, kAltL = 38,
                  kAltQ = 16, kAlt1 = 120, kAlt0 = 129, kF1 = 59, kAltS = 31, kAltA = 30, kF7 = 65,
                  kAltC = 46, kF2 = 60;

class InputTest : public ConsoleTest {
 protected:
  void SetUp() override {
    // The base comes first: it starts the kit whose Config and Drop are filled in below.
    ConsoleTest::SetUp();
    Config().SetHomePath(Text(dir_.Path()));
    Config().SetLogPath(Text(dir_.Path()));
    Drop().SetUserName("Homer Simpson");
    // Row 1 of this window is screen row 3, so typed text is looked for in RowText(3).
    DoorWindow();
  }
  static void Keys(const std::string& keys) { ConsoleInjectKeys(keys); }
  // Runs `body` and answers the exit code it ended the program with.
  template <typename F>
  static int ExitCodeOf(F body) {
    // Relies on the base fixture having made termination throw, so the exit code can be read here
    // and the test goes on.
    try {
      body();
    } catch (const TerminateSignal& s) {
      return s.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  static bool ScreenShows(const std::string& text) {
    // Rows are searched one at a time, so a text that wraps onto the next row is not found.
    for (int row = 1; row <= Screen().Rows(); ++row) {
      if (Screen().RowText(row).View().find(text) != std::string_view::npos) return true;
    }
    return false;
  }
  TempDir dir_;
};

// The third character is neither returned nor echoed: the cursor stays in column 3, just after
// "ns".
TEST_F(InputTest, ReadLineStopsAtItsLengthWithoutEcho) {
  Keys("nsx\r");
  EXPECT_EQ(ReadLine(2), "ns");
  EXPECT_EQ(Screen().RowText(3).Sub(0, 3), "ns ");
  EXPECT_EQ(Screen().WhereX(), 3);
}

// The Z stands in column 4, right before the input, where a backspace that reached the screen
// would wipe it out.
TEST_F(InputTest, BackspaceOnAnEmptyLineDoesNothing) {
  Screen().GotoXY(4, 1);
  Screen().Write('Z');
  Keys("\babc\r");
  // Had the backspace counted, a third character would fit.
  EXPECT_EQ(ReadLine(2), "ab");
  EXPECT_EQ(Screen().RowText(3).Sub(0, 7), "   Zab ");
}

TEST_F(InputTest, BackspaceTakesBackOneCharacter) {
  Keys("ab\bc\r");
  EXPECT_EQ(ReadLine(10), "ac");
  EXPECT_EQ(Screen().RowText(3).Sub(0, 3), "ac ");
  EXPECT_EQ(Screen().WhereX(), 3);
}

// Both stop at 255 characters, the most a Text holds. The echo fills three rows of 80 and 15 cells
// more, leaving the cursor in column 16; an echo of all 300 would leave it in column 61.
TEST_F(InputTest, ReadLineLongerThanATextKeepsEchoAndAnswerAlike) {
  Keys(std::string(300, 'q') + "\r");
  const Text line = ReadLine(1000);
  EXPECT_EQ(line.Length(), 255);
  EXPECT_EQ(Screen().WhereX(), 255 % 80 + 1);
}

TEST_F(InputTest, LocalEscapeAndBellAreConsumedByGetKeyOnly) {
  Keys("\x1b\x07");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 0);
  Keys("\x1b\x07");
  EXPECT_EQ(GetChatKey(), 27);
  EXPECT_EQ(GetChatKey(), 7);
  EXPECT_EQ(Session().LastKeySource, 1);
}

TEST_F(InputTest, ArrowKeysSetTheirFlag) {
  const struct {
    uint8_t scan;
    bool ArrowFlags::*flag;
  } cases[] = {{72, &ArrowFlags::KeyUp},
               {80, &ArrowFlags::KeyDown},
               {75, &ArrowFlags::KeyLeft},
               {77, &ArrowFlags::KeyRight}};
  for (const auto& c : cases) {
    Keys(Ext(c.scan));
    EXPECT_EQ(GetKey(), 0);
    const ArrowFlags& a = Arrows();
    EXPECT_TRUE(a.*c.flag) << int(c.scan);
    // A sum of 1 shows that the flag from the previous arrow was cleared. The plain "a" after the
    // loop clears the last one.
    EXPECT_EQ(a.KeyUp + a.KeyDown + a.KeyLeft + a.KeyRight, 1) << int(c.scan);
  }
  Keys("a");
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(Arrows().KeyUp || Arrows().KeyDown || Arrows().KeyLeft || Arrows().KeyRight);
}

TEST_F(InputTest, AltIStepsThroughTheCycle) {
  // The first press goes from 1 to 17 but the last goes from 1 to 18, so the next step does not
  // follow from StatusLineMode alone.
  const int expected[] = {17, 18, 19, 20, 21, 22, 1, 18};
  for (int mode : expected) {
    Keys(Ext(kAltI) + "k");
    EXPECT_EQ(GetKey(), 'k');  // Alt-I keeps the key routine waiting
    EXPECT_EQ(Session().StatusLineMode, mode);
  }
}

TEST_F(InputTest, AltDigitsChoosePagesOneToTen) {
  Keys(Ext(kAlt1) + "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(Session().StatusLineMode, 1);
  Keys(Ext(kAlt0));
  EXPECT_EQ(GetChatKey(), 0);
  EXPECT_EQ(Session().StatusLineMode, 10);
  EXPECT_EQ(Screen().RowText(2).Sub(0, 10), " Password:");
}

TEST_F(InputTest, PgUpStopsAtTheLargestAllowance) {
  Session().SecondsAllowed = INT32_MAX;
  Keys(Ext(kPgUp));
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(Session().SecondsAllowed, INT32_MAX);
  Keys(Ext(kPgUp));
  EXPECT_EQ(GetChatKey(), 0);
  EXPECT_EQ(Session().SecondsAllowed, INT32_MAX);
  // 2147483347 + 300 is exactly INT32_MAX, the highest start from which a full five minutes still
  // fits.
  Session().SecondsAllowed = 2147483347;
  Keys(Ext(kPgUp));
  GetKey();
  EXPECT_EQ(Session().SecondsAllowed, INT32_MAX);
}

TEST_F(InputTest, PgUpAndPgDnMoveFiveMinutes) {
  Session().SecondsAllowed = 1000;
  // A page key ends GetKey, hence three calls: 1000 + 300 + 300 - 300 = 1300.
  Keys(Ext(kPgUp) + Ext(kPgUp) + Ext(kPgDn));
  GetKey();
  GetKey();
  GetKey();
  EXPECT_EQ(Session().SecondsAllowed, 1300);
}

TEST_F(InputTest, PgDnNeverWrapsIntoAHugeAllowance) {
  // Only 10 seconds remain above the minimum, so taking off 300 has to stop at INT32_MIN instead
  // of wrapping to a large positive number.
  Session().SecondsAllowed = INT32_MIN + 10;
  Keys(Ext(kPgDn));
  GetKey();
  EXPECT_EQ(Session().SecondsAllowed, INT32_MIN);
}

TEST_F(InputTest, F10TwiceRestoresDisplayAndCursorCell) {
  UpdateStatusLine();
  const Text row1 = Screen().RowText(1);
  // Window row 9 below the two status rows is screen row 11, the cell the cursor must return to
  // after the window has changed twice.
  Screen().GotoXY(33, 9);
  Keys(Ext(kF10) + Ext(kF10) + "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_TRUE(Drop().StatusDisplayOn());
  EXPECT_EQ(Screen().RowText(1), row1);
  EXPECT_EQ(Screen().CursorColumn(), 33);
  EXPECT_EQ(Screen().CursorRow(), 11);
  EXPECT_EQ(Screen().WindowTop(), 3);
  EXPECT_EQ(Session().LineCount, 2);
}

TEST_F(InputTest, F10OffGivesTheWholeScreenAndBlanksTheRows) {
  UpdateStatusLine();
  // Window row 4 is screen row 6. The cursor keeps that screen cell although the window now starts
  // at row 1.
  Screen().GotoXY(5, 4);
  ToggleStatusDisplay();
  EXPECT_FALSE(Drop().StatusDisplayOn());
  EXPECT_EQ(Session().LineCount, 0);
  EXPECT_EQ(Screen().WindowTop(), 1);
  EXPECT_EQ(Screen().CursorColumn(), 5);
  EXPECT_EQ(Screen().CursorRow(), 6);
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(Screen().CharAt(x, 1), ' ') << x;
    EXPECT_EQ(Screen().AttrAt(x, 2), 0x00) << x;
  }
  // Drawing with the display off draws nothing.
  UpdateStatusLine();
  EXPECT_EQ(Screen().CharAt(2, 1), ' ');
}

TEST_F(InputTest, FlagKeys) {
  Keys(Ext(kAltA) + Ext(kF7) + "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(Drop().GraphicsMode(), "ASC");
  EXPECT_TRUE(Drop().FlagC());
  // Only the C is a capital here, matching FlagC being on.
  EXPECT_EQ(Screen().RowText(1).Sub(71, 9), "[asCqf-] ");

  Drop().SetGraphicsMode("asc");
  Keys(Ext(kAltA));
  GetChatKey();
  EXPECT_EQ(Drop().GraphicsMode(), "ANS");

  // Alt-S toggles in chat only; F7 is no chat key.
  Keys(Ext(kAltS) + Ext(kF7) + Ext(kAltC));
  GetChatKey();
  GetChatKey();
  GetChatKey();
  EXPECT_TRUE(Drop().FlagS());
  EXPECT_FALSE(Drop().FlagC());
  Keys(Ext(kAltS) + "k");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(Drop().FlagS());
}

TEST_F(InputTest, ChatKeysAnswerCrAndF1EndsAChat) {
  // Each chat runs until the sysop's F1 in it.
  Keys(Ext(kF1) + Ext(kF1) + Ext(kF2) + Ext(kF1));
  EXPECT_EQ(GetKey(), 13);
  EXPECT_EQ(GetKey(), 13);
  Keys(Ext(kF1) + Ext(kF2));
  EXPECT_EQ(GetChatKey(), 27);
  EXPECT_EQ(GetChatKey(), 0);
}

TEST_F(InputTest, MacroKeysWriteTheirText) {
  Config().SetSysopMacro(1, "first");
  Config().SetSysopMacro(20, "last");
  Drop().SetCaptureOn(true);
  Config().SetLogPath(Text(dir_.Path()));
  Kit().Capture.Create(Text(dir_ / "cap"));
  // Scan codes 84 to 103 cover the twenty macros: 103 - 84 + 1 = 20.
  Keys(Ext(84) + Ext(103));
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetChatKey(), 0);
  Kit().Capture.Close();
  EXPECT_EQ(ReadFile(dir_ / "cap"), "firstlast");
}

TEST_F(InputTest, AltQOpensAndClosesTheCaptureFile) {
  Keys(Ext(kAltQ) + "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_TRUE(Drop().CaptureOn());
  DoorWriteRaw("hello");
  Keys(Ext(kAltQ));
  EXPECT_EQ(GetChatKey(), 0);
  EXPECT_FALSE(Drop().CaptureOn());
  DoorWriteRaw("unseen");
  EXPECT_EQ(ReadFile(dir_ / "ORVCAP.3"), "hello");
  // Turned on again it appends.
  Keys(Ext(kAltQ) + "k");
  GetKey();
  DoorWriteRaw(" again");
  // Closed by hand so that the text is in the file before it is read.
  Kit().Capture.Close();
  EXPECT_EQ(ReadFile(dir_ / "ORVCAP.3"), "hello again");
}

TEST_F(InputTest, AltXExitsWithoutHangup) {
  Keys(Ext(kAltX));
  EXPECT_EQ(ExitCodeOf([] { GetKey(); }), 100);
  EXPECT_TRUE(ScreenShows("Sysop exit."));
}

TEST_F(InputTest, AltHHangsUp) {
  Keys(Ext(kAltH));
  EXPECT_EQ(ExitCodeOf([] { GetChatKey(); }), 0);
  EXPECT_TRUE(ScreenShows("Sysop hangup."));
}

// The session without a log goes first, because the check that no blacklist exists must come
// before the lockout that writes it.
TEST_F(InputTest, AltLLocksOutOnlyALoggedSession) {
  Keys(Ext(kAltL));
  EXPECT_EQ(GetKey(), 0);
  EXPECT_FALSE(PathExists(dir_ / "BLACKLIS.TXT"));
  Session().SessionLogged = true;
  Keys(Ext(kAltL));
  EXPECT_EQ(ExitCodeOf([] { GetKey(); }), 0);
  EXPECT_TRUE(ScreenShows("User lockout."));
  EXPECT_EQ(ReadFile(dir_ / "BLACKLIS.TXT").substr(0, 13), "Homer Simpson");
}

TEST_F(InputTest, IdleLimitEndsTheSession) {
  // Five clock minutes pass with each wait of a pass.
  ClockConfigure("2026-12-22T12:00:30*6000");
  EXPECT_EQ(ExitCodeOf([] { WaitKey(); }), 0);
  EXPECT_TRUE(ScreenShows("User timeout"));
}

TEST_F(InputTest, AltVReadsALocalNameThenPausesThePage) {
  // The block's entries start at string 51, so string 73 sits at index 22.
  Kit().Kit->StringBlock2->entries[73 - 51] = "Sysop views a file";
  Session().PagePause = false;
  // The name typed locally, then the key for the closing prompt.
  Keys(Ext(47) + "NOSUCH.TXT\r" + "k" + "z");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(Session().PagePause);
  // Getting "z" shows that the closing prompt took one key, the "k", and no more.
  EXPECT_EQ(GetKey(), 'z');
  EXPECT_TRUE(ScreenShows("Sysop views a file"));
}

TEST_F(InputTest, MorePromptAnswers) {
  const struct {
    const char* keys;
    bool page_pause;
    bool stop;
  } cases[] = {{"ns\r", false, false}, {"NS\r", false, false}, {"n\r", true, true},
               {"y\r", true, false},   {"\r", true, false},    {"nsx\r", false, false}};
  for (const auto& c : cases) {
    Session().PagePause = true;
    // Reset for each case, since the "n" answer leaves it set.
    Session().StopDisplay = false;
    Keys(c.keys);
    MorePrompt();
    EXPECT_EQ(Session().PagePause, c.page_pause) << c.keys;
    EXPECT_EQ(Session().StopDisplay, c.stop) << c.keys;
    // The carriage return must be consumed too, or it would answer the next prompt. In "nsx" the x
    // is dropped and the answer counts as "ns".
    EXPECT_FALSE(ConsoleKeyPressed()) << c.keys;
  }
}

}  // namespace
}  // namespace orv::test
