#include "orvane/doorkit/output/pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

const std::string kEsc = "\x1B";

class PipelineTest : public ::testing::Test {
 protected:
  // The kit is started first because the later lines change its state. Tests that need other
  // values, such as a remote session or a short page, override them afterwards.
  void SetUp() override {
    test::StartTestKit();
    Kit().NodeNumber = 1;
    Session().LineCount = 1;
    Drop().SetGraphicsMode("ANS");
    Drop().SetDropNodeNumber(3);
    Drop().SetLocalSession(true);
    Drop().SetCaptureOn(true);
    Drop().SetPageLength(24);
    Drop().SetSecondsLeft(3600);
    capture_path_ = dir_ / "ORVCAP.1";
    ASSERT_EQ(Kit().Capture.Create(Text(capture_path_)), kDosOk);
    Screen().SetMode(25);
    ResetAnsiState();
    ClockSetManual(ClockTime{2024, 5, 6, 13, 45, 30, 0});
  }
  void TearDown() override {
    ClockReset();
    ResetKit();
  }
  // Reads the file by path while the kit still has it open, so the tests rely on each write having
  // reached the file.
  std::string Captured() { return test::ReadFile(capture_path_); }

  test::TempDir dir_;
  std::string capture_path_;
};

// Lets a table row name the writer to call, so one loop can compare them all.
enum class Writer { kWrite, kWriteLn, kRaw, kLnRaw, kText };

void WriteWith(Writer w, const Text& text) {
  switch (w) {
    case Writer::kWrite:
      return DoorWrite(text);
    case Writer::kWriteLn:
      return DoorWriteLn(text);
    case Writer::kRaw:
      return DoorWriteRaw(text);
    case Writer::kLnRaw:
      return DoorWriteLnRaw(text);
    case Writer::kText:
      return DoorWriteText(text);
  }
}

// Colour codes disappear from the copy, and a coded line is cut at 79 characters. In the node case
// 70 letters and the six of "@NODE@" make 76, which leaves room for three of the ten b's. A colour
// code does not count: all 79 places after "@X1E" go to the c's.
TEST_F(PipelineTest, CaptureCopy) {
  struct Case {
    Writer writer;
    std::string input;
    std::string want;
  } cases[] = {
      {Writer::kWriteLn, "@X0F@X07Hello", "Hello\r\n"},
      {Writer::kWriteLn, std::string(100, 'a'), std::string(79, 'a') + "\r\n"},
      {Writer::kWrite, "", ""},
      {Writer::kWriteLn, "", "\r\n"},
      {Writer::kWrite, "@HANGUP@", "@HANGUP@"},
      {Writer::kWrite, "ab@X1", "ab"},
      {Writer::kWrite, "ab@x", "ab"},
      {Writer::kWrite, "@DELAY@z", "z"},
      {Writer::kWrite, "@DELAY@x", ""},  // "@x" reads as a colour code and goes
      {Writer::kWrite, "@CLS@", kEsc + "[2J"},
      {Writer::kWrite, "@UP@", kEsc + "[1A"},
      // The limit counts a code by its letters, before it is expanded.
      {Writer::kWrite, std::string(70, 'a') + "@NODE@" + std::string(10, 'b'),
       std::string(70, 'a') + "3bbb"},
      {Writer::kWrite, "@X1E" + std::string(80, 'c'), std::string(79, 'c')},
      {Writer::kRaw, "@X0Fa", "@X0Fa"},
      {Writer::kLnRaw, "@X0Fa", "@X0Fa\r\n"},
      // A caller's text is copied as it stands: no code acts, none is cut.
      {Writer::kText, "@HANGUP@@X0F@PAUSE@", "@HANGUP@@X0F@PAUSE@"},
      {Writer::kText, std::string(100, 'a'), std::string(100, 'a')},
      // The cursor code writes its sequence through the pipeline at once,
      // before the pieces of the text that holds it.
      {Writer::kWrite, "ab@GOTOXY:10,5@cd", kEsc + "[5;10Habcd"},
  };
  for (const Case& c : cases) {
    // Creating the file again empties it, so a case sees only its own output.
    ASSERT_EQ(Kit().Capture.Create(Text(capture_path_)), kDosOk);
    WriteWith(c.writer, Text(c.input));
    EXPECT_EQ(Captured(), c.want) << c.input;
  }
}

TEST_F(PipelineTest, CaptureOffWritesNothing) {
  Drop().SetCaptureOn(false);
  DoorWriteLn("Hello");
  DoorWriteRaw("x");
  EXPECT_EQ(Captured(), "");
}

// Capture stays switched on while its file is closed, so the write is attempted and fails.
// Termination is made to throw here, as it would otherwise end the test program, and the signal
// carries the file error as its code.
TEST_F(PipelineTest, FailedCaptureWriteStops) {
  Kit().Capture.Close();
  SetTerminateThrowsForTests(true);
  try {
    DoorWrite("x");
    ADD_FAILURE() << "no stop";
  } catch (const TerminateSignal& signal) {
    EXPECT_EQ(signal.code, kDosFileNotOpen);
  }
  SetTerminateThrowsForTests(false);
}

// The colour code reaches the screen as attribute 0x1E but is missing from the capture, whereas
// the raw escape sequence is kept in both. Raw text takes one cell per byte, so the "b" after the
// four bytes of the sequence stands in column 5.
TEST_F(PipelineTest, LocalScreen) {
  TextScreen& s = Screen();
  DoorWriteLn("@X1EHi");
  EXPECT_EQ(s.RowText(1).Str().substr(0, 3), "Hi ");
  EXPECT_EQ(s.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 2);

  // Raw text is not interpreted: the escape shows as its glyph.
  DoorWriteRaw(Text(kEsc + "[1mb"));
  EXPECT_EQ(s.CharAt(1, 2), 0x1B);
  EXPECT_EQ(s.CharAt(2, 2), '[');
  EXPECT_EQ(s.CharAt(5, 2), 'b');
  DoorWriteLnRaw("z");
  EXPECT_EQ(s.CharAt(6, 2), 'z');
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 3);

  DoorWrite("");  // nothing anywhere
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(Captured(), "Hi\r\n" + kEsc + "[1mbz\r\n");
}

// The waiting key is the probe: a prompt would consume it, so finding it still there at the end
// shows that byte 1 did not act. Five letters and one question mark leave the cursor in column 7.
TEST_F(PipelineTest, CallerTextIsDrawnInTheColourSetBeforeIt) {
  TextScreen& s = Screen();
  ConsoleInjectKeys(" ");  // a prompt would take it
  DoorWrite("@X1E");
  DoorWriteText("@CLS@\x01");
  EXPECT_EQ(s.RowText(1).Str().substr(0, 5), "@CLS@");
  EXPECT_EQ(s.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(s.AttrAt(5, 1), 0x1E);
  EXPECT_EQ(s.CharAt(6, 1), '?');  // control character 1 shown, no prompt
  EXPECT_EQ(s.CursorColumn(), 7);
  EXPECT_TRUE(ConsoleKeyPressed());
}

// What a stand-in FOSSIL driver with carrier was given to send.
std::string g_sent;

// Answers just the driver calls listed here and leaves the registers alone for others. Function 1
// sends a character, which is recorded; 0x1954 is the signature a FOSSIL driver returns on
// initialisation, and 0xFFFF from function 0x0C means no input is waiting.
void SendingLine(FossilRequest& r) {
  switch (r.AH()) {
    case 0x01:
      g_sent += static_cast<char>(r.AL());
      r.AX = 0x6088;
      break;
    case 0x03:
      r.AX = 0x6088;
      break;
    case 0x04:
      r.AX = 0x1954;
      break;
    case 0x0C:
      r.AX = 0xFFFF;
      break;
    default:
      break;
  }
}

// Stored bytes must not drive any terminal: the caller's, the sysop's
// (through the capture) or the local screen. Each control character goes
// out as "?", so the columns keep their width; CP437 letters stay.
TEST_F(PipelineTest, CallerTextShowsControlCharactersAsQuestionMarks) {
  // Built by a loop because the set includes a zero byte, which would end a C string. The 32 codes
  // and the delete character give the 33 question marks expected below.
  std::string every_control;
  for (int c = 0; c < 32; ++c) every_control += static_cast<char>(c);
  every_control += '\x7F';
  const struct {
    std::string input, shown;
  } cases[] = {
      {kEsc + "]0;Owned\x07", "?]0;Owned?"},
      {kEsc + "]52;c;SGVsbG8=\x07", "?]52;c;SGVsbG8=?"},
      {kEsc + "[6n", "?[6n"},
      {kEsc + "[2J" + kEsc + "[H", "?[2J?[H"},
      {kEsc + "[1;31mRed" + kEsc + "[0m", "?[1;31mRed?[0m"},
      {"A" + every_control + "Z", "A" + std::string(33, '?') + "Z"},
      {"\r\nNew\bLine\t\x0C", "??New?Line??"},
      {"M\x81ller \xE9\xFF\x80\x9B", "M\x81ller \xE9\xFF\x80\x9B"},
  };
  Config().SetBaudRate(9600);
  Config().SetCommType(1);
  Config().SetPortNumber(1);
  Drop().SetLocalSession(false);
  ComResetForTests();
  SetFossilHandlerForTests(SendingLine);
  ComOpen();
  TextScreen& s = Screen();
  for (const auto& c : cases) {
    ASSERT_EQ(Kit().Capture.Create(Text(capture_path_)), kDosOk);
    s.SetMode(25);
    ResetAnsiState();
    // This row guards against a clear or a cursor move: the caller's text has to land on row 2 and
    // leave "keep" untouched.
    DoorWriteLn("keep");
    DoorWrite("@X1E");
    // The lead-in line and colour were sent too, so the record is emptied just before the text
    // under test.
    g_sent.clear();
    DoorWriteText(Text(c.input));
    EXPECT_EQ(g_sent, c.shown) << c.shown;
    EXPECT_EQ(Captured(), "keep\r\n" + c.shown) << c.shown;
    EXPECT_EQ(s.RowText(1).Str().substr(0, 5), "keep ") << c.shown;
    EXPECT_EQ(s.RowText(2).Str().substr(0, c.shown.size() + 1), c.shown + " ") << c.shown;
    EXPECT_EQ(s.AttrAt(static_cast<int>(c.shown.size()), 2), 0x1E) << c.shown;
    EXPECT_EQ(s.CursorColumn(), static_cast<int>(c.shown.size()) + 1) << c.shown;
    EXPECT_EQ(s.CursorRow(), 2) << c.shown;
  }
  ComClose();
  SetFossilHandlerForTests(nullptr);
  ComResetForTests();
}

// The counter wraps from 255 to 0, with pausing off so that no prompt can alter it. Raw lines
// still count, from 1 to 4, but run past a page length of 2 without stopping.
TEST_F(PipelineTest, LineCountWrapsAndRawLinesNeverPause) {
  Session().PagePause = false;
  Session().LineCount = 255;
  DoorWriteLn("x");
  EXPECT_EQ(Session().LineCount, 0);

  Session().PagePause = true;
  Drop().SetPageLength(2);
  Session().LineCount = 1;
  for (int i = 0; i < 3; ++i) DoorWriteLnRaw("x");
  EXPECT_EQ(Session().LineCount, 4);
}

// The count starts at 1, so 22 lines bring it to 23 and the key is still waiting. One more line
// reaches the page length of 24, the prompt takes the key and the count starts over.
TEST_F(PipelineTest, PagePauseComesWhenThePageIsFull) {
  Session().PagePause = true;
  Session().LineCount = 1;
  ConsoleInjectKeys("\r");  // the answer, taken only by the prompt
  for (int i = 0; i < 22; ++i) DoorWriteLn("line");
  EXPECT_EQ(Session().LineCount, 23);
  EXPECT_TRUE(ConsoleKeyPressed());
  DoorWriteLn("line");  // the 23rd line fills the page of 24
  EXPECT_FALSE(ConsoleKeyPressed());
  EXPECT_LT(Session().LineCount, 23);
}

TEST_F(PipelineTest, PauseCodeActsBeforeTheText) {
  // The key is queued first so that the prompt finds its answer at once.
  ConsoleInjectKeys(" ");
  DoorWrite("ab@PAUSE@cd");
  const std::string captured = Captured();
  // The prompt's own write comes first, then the copy with the code kept.
  const size_t copy = captured.find("ab@PAUSE@cd");
  ASSERT_NE(copy, std::string::npos) << captured;
  // The copy is 11 characters long and ends the file, so the prompt wrote nothing after it.
  EXPECT_EQ(copy + 11, captured.size());
  EXPECT_GT(copy, 0u);
}

}  // namespace
}  // namespace orv
