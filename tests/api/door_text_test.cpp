// A door's text as the caller meets it: every code acts where it stands, a
// clear homes the cursor on every line, a caller without ANSI gets no cursor
// sequence, UTF-8 source text arrives as the CP437 letters it names, and
// Flush sends what waits. The caller's bytes and a terminal fed with them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "orvane/door.h"
#include "orvane/door/testing.h"
#include "orvane/door/text_steps.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/comm/testing.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/line/line_backend.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/line/testing.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/pc/testing.h"
#include "tests/comm/comm_fixture.h"
#include "tests/console/console_fixture.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {
namespace {

using namespace orv::literals;
using print::TextStep;
using Kind = TextStep::Kind;

TEST(DoorTextSteps, EachActionCodeAndClearIsAStepOfItsOwn) {
  const struct {
    const char* text;
    std::vector<TextStep> steps;
  } cases[] = {
      {"", {}},
      {"plain @X0Ecolour @NAME@ and @TIME@", {{Kind::kText, "plain @X0Ecolour @NAME@ and @TIME@"}}},
      {"@CLS@@GOTOXY:10,5@Name:@GOTOXY:10,6@Age:",
       {{Kind::kClear, "@CLS@"},
        {Kind::kCursor, "@GOTOXY:10,5@"},
        {Kind::kText, "Name:"},
        {Kind::kCursor, "@GOTOXY:10,6@"},
        {Kind::kText, "Age:"}}},
      {"a@DELAY@@delay@b",
       {{Kind::kText, "a"},
        {Kind::kAction, "@DELAY@"},
        {Kind::kAction, "@delay@"},
        {Kind::kText, "b"}}},
      {"x\x01y@PAUSE@z",
       {{Kind::kText, "x"},
        {Kind::kPrompt, "\x01"},
        {Kind::kText, "y"},
        {Kind::kPrompt, "@PAUSE@"},
        {Kind::kText, "z"}}},
      // The page-pause switches and the codes that only begin with a move's
      // name are values, not moves.
      {"@PAUSEON@@PAUSEOFF@@UPBYTES@@UPFILES@",
       {{Kind::kText, "@PAUSEON@@PAUSEOFF@@UPBYTES@@UPFILES@"}}},
      {"@UP@@DOWN@@LEFT@@RIGHT@",
       {{Kind::kCursor, "@UP@"},
        {Kind::kCursor, "@DOWN@"},
        {Kind::kCursor, "@LEFT@"},
        {Kind::kCursor, "@RIGHT@"}}},
      // Without a closing "@" a move ends at its name; the hang-up steps over
      // whatever follows it, as the expansion does.
      {"@UPx@HANGUPxy",
       {{Kind::kCursor, "@UP"},
        {Kind::kText, "x"},
        {Kind::kAction, "@HANGUPx"},
        {Kind::kText, "y"}}},
      // After a code's closing "@" the next word is text, not a code.
      {"@NAME@DELAY@", {{Kind::kText, "@NAME@DELAY@"}}},
      // An "@" that starts no code is copied; a code right after it is one.
      {"@ABC@DELAY@", {{Kind::kText, "@ABC"}, {Kind::kAction, "@DELAY@"}}},
      // A width suffix goes with its code; a cut-short position stays whole.
      {"@LEFT:A5@x", {{Kind::kCursor, "@LEFT:A5@"}, {Kind::kText, "x"}}},
      {"@GOTOXY:1", {{Kind::kCursor, "@GOTOXY:1"}}},
      {"@cls@", {{Kind::kClear, "@cls@"}}},
  };
  for (const auto& c : cases) {
    const std::vector<TextStep> steps = print::DoorTextSteps(c.text);
    EXPECT_EQ(steps, c.steps) << c.text;
    std::string joined;
    for (const TextStep& s : steps) joined += s.text;
    EXPECT_EQ(joined, c.text);
  }
}

// A FOSSIL driver with carrier that keeps each byte sent with the clock's
// millisecond, and hands out the caller's keys.
struct Sent {
  char byte;
  int64_t ms;
};
std::vector<Sent>* g_sent = nullptr;
std::string* g_keys = nullptr;

int64_t ClockMs() {
  const ClockTime t = ClockNow();
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.millisecond;
}

void RecordingLine(FossilRequest& r) {
  switch (r.AH()) {
    case 0x04:
      r.AX = 0x1954;
      break;
    case 0x03:
      r.AX = 0x0080;
      break;
    case 0x01:
      g_sent->push_back({static_cast<char>(r.AL()), ClockMs()});
      r.AX = 0x6080;
      break;
    case 0x0C:
      r.AX = g_keys->empty() ? 0xFFFF : static_cast<uint8_t>((*g_keys)[0]);
      break;
    case 0x02:
      r.AX = static_cast<uint8_t>((*g_keys)[0]);
      g_keys->erase(0, 1);
      break;
    default:
      break;
  }
}

class DoorTextTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    DoorWindow();
    session_end::ResetForTests();
    print::ResetForTests();
    Drop().SetLocalSession(false);
    Drop().SetPageLength(24);
    SetStringBaseEntry(71, "Press a key");
    Config().SetBaudRate(38400);
    Config().SetCommType(1);
    Config().SetPortNumber(1);
    Config().SetDataBits(8);
    Config().SetParity('N');
    Config().SetStopBits(1);
    LinesResetForTests();
    ComResetForTests();
  }
  void TearDown() override {
    ComClose();
    SetFossilHandlerForTests(nullptr);
    ComResetForTests();
    LinesResetForTests();
    unsetenv("ORVANE_COM1");
    g_sent = nullptr;
    g_keys = nullptr;
    print::ResetForTests();
    ConsoleTest::TearDown();
  }
  // The caller through the stand-in driver.
  void RecordCaller() {
    g_sent = &sent_;
    g_keys = &keys_;
    SetFossilHandlerForTests(RecordingLine);
    ComOpen();
    sent_.clear();
  }
  // The caller on a socket: the kit's own line, CP437 or UTF-8.
  void SocketCaller(bool utf8) {
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    caller_ = std::make_unique<SocketPair>();  // the line closes its end
    LinesSetForTests(1, Line::FromFd(caller_->door, false, utf8, true));
    SetEnvironment("ORVANE_COM1", utf8 ? "fd:9,utf8" : "fd:9");
    ComOpen();
    Received();
  }
  std::string SentBytes() const {
    std::string out;
    for (const Sent& s : sent_) out += s.byte;
    return out;
  }
  std::string Received() {
    LinesFlushAll();
    return caller_->Receive(100);
  }

  std::vector<Sent> sent_;
  std::string keys_;
  std::unique_ptr<SocketPair> caller_;
};

TEST_F(DoorTextTest, CursorCodesActWhereTheyStand) {
  RecordCaller();
  print::Print("@CLS@@GOTOXY:10,5@Name:@GOTOXY:10,6@Age:");
  EXPECT_EQ(SentBytes(), "\x1b[2J\x1b[H\x1b[5;10HName:\x1b[6;10HAge:");
  VtermView view(25, 80);
  view.Feed("junk on the first row");
  view.Feed(SentBytes());
  EXPECT_EQ(view.RowText(1), std::string(80, ' '));
  EXPECT_EQ(view.RowText(5).substr(9, 6), "Name: ");
  EXPECT_EQ(view.RowText(6).substr(9, 5), "Age: ");
  EXPECT_EQ(view.RowText(5).substr(0, 9), std::string(9, ' '));
}

TEST_F(DoorTextTest, DelaysFallBetweenTheWordsAroundThem) {
  RecordCaller();
  print::Print("one@DELAY@@DELAY@@DELAY@@DELAY@@DELAY@two{}", "!");
  ASSERT_EQ(SentBytes(), "onetwo!");
  const int64_t start = sent_[0].ms;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sent_[i].ms, start) << i;
  for (int i = 3; i < 7; ++i) EXPECT_EQ(sent_[i].ms, start + 500) << i;
}

TEST_F(DoorTextTest, APromptInTheTextComesAfterTheTextBeforeIt) {
  RecordCaller();
  for (const char* text : {"Name\x01"
                           "Age",
                           "Name@PAUSE@Age"}) {
    sent_.clear();
    keys_ = " ";
    print::WriteDoorText(text);
    const std::string bytes = SentBytes();
    const size_t name = bytes.find("Name"), prompt = bytes.find("Press a key"),
                 age = bytes.find("Age");
    ASSERT_NE(prompt, std::string::npos) << text;
    EXPECT_EQ(name, 0u) << text << ": " << bytes;
    EXPECT_LT(prompt, age) << text << ": " << bytes;
    EXPECT_TRUE(keys_.empty()) << text;
  }
}

TEST_F(DoorTextTest, AClearHomesTheCursorOnEveryLine) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8 line" : "CP437 line");
    SocketCaller(utf8);
    print::Print("somewhere @GOTOXY:30,12@else");
    print::Print("@CLS@A");
    const std::string bytes = Received();
    ASSERT_NE(bytes.find("else"), std::string::npos) << bytes;
    // One home, whether the line adds it or the door does.
    EXPECT_EQ(bytes.substr(bytes.find("else") + 4), "\x1b[2J\x1b[HA");
    VtermView view(25, 80);
    view.Feed(bytes);
    EXPECT_EQ(view.RowText(1).substr(0, 2), "A ");
    EXPECT_EQ(view.CursorRow(), 1);
    EXPECT_EQ(view.CursorColumn(), 2);
    ComClose();
    LinesResetForTests();
    ComResetForTests();
  }
}

TEST_F(DoorTextTest, ACallerWithoutAnsiGetsNoCursorSequence) {
  Drop().SetGraphicsMode("ASC");
  RecordCaller();
  print::Print("@X0E@CLS@@GOTOXY:10,5@Hi@UP@@DOWN@@LEFT@@RIGHT@ {}!", "you");
  // The clear is the form feed such a terminal takes; nothing else but text.
  EXPECT_EQ(SentBytes(), "\fHi you!");
  // The press-a-key prompt is erased without a cursor sequence.
  for (const char* text : {"Name\x01"
                           "Age",
                           "Name@PAUSE@Age"}) {
    sent_.clear();
    keys_ = " ";
    print::WriteDoorText(text);
    EXPECT_EQ(SentBytes(), "NamePress a key \r" + std::string(78, ' ') + "\rAge") << text;
    EXPECT_TRUE(keys_.empty()) << text;
  }
  sent_.clear();
  Drop().SetGraphicsMode("ANS");
  print::Print("@UP@@LEFT@");
  EXPECT_EQ(SentBytes(), "\x1b[1A\x1b[1D");
}

TEST_F(DoorTextTest, Utf8SourceTextReachesEachLineAsTheLettersItNames) {
  RecordCaller();
  print::Print("┌─┐ {} é"_cp437, "Ada");
  EXPECT_EQ(SentBytes(), "\xDA\xC4\xBF Ada \x82");
  // CP437 bytes written as such keep working.
  sent_.clear();
  print::Print("\xDA\xC4\xBF");
  EXPECT_EQ(SentBytes(), "\xDA\xC4\xBF");
  ComClose();
  SetFossilHandlerForTests(nullptr);
  ComResetForTests();

  SocketCaller(true);
  print::Print("┌─┐ {} é"_cp437, "Ada");
  const std::string bytes = Received();
  EXPECT_EQ(bytes, "┌─┐ Ada é");
  VtermView view(25, 80);
  view.Feed(bytes);
  const std::u32string expected = U"┌─┐ Ada é";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(view.Char(1, static_cast<int>(i) + 1), expected[i]) << i;
  }
}

TEST(Cp437Literal, ConvertsWhenTheDoorIsCompiled) {
  static_assert(std::string_view("┌─┐ é"_cp437) == "\xDA\xC4\xBF \x82");
  static_assert(std::string_view("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"_cp437).size() == 32);
  static_assert(std::string_view("░▒▓█▄▌▐▀■ αßΓπΣσµτ"_cp437) ==
                "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE \xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7");
  // ASCII as it is, codes and controls included; a format's fields stay.
  static_assert(std::string_view("@X0E{}\r\n\x01"_cp437) == "@X0E{}\r\n\x01");
  static_assert(std::string_view(""_cp437).empty());
  EXPECT_EQ(fmt::format("{:>4}│"_cp437, 7), "   7\xB3");
}

TEST_F(DoorTextTest, FlushSendsWhatWaitsForTheCaller) {
  SocketCaller(false);
  print::Print("Working...");
  Line* line = LineForPort(1);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->OutputPending());
  print::Flush();
  EXPECT_FALSE(line->OutputPending());
  EXPECT_EQ(caller_->Receive(100), "Working...");
}

}  // namespace
}  // namespace orv::test
