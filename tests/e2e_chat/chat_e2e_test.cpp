// Both chats end to end: the real door waits at its last prompt, the sysop
// starts a chat on the console, both parties type, and both pictures, the
// screen dump and the node's files are checked.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/files/node_status.h"
#include "lastcall/caller_records.h"
#include "tests/e2e_chat/chat_session.h"

namespace orv::test {
namespace {

const char kF1[] = "\x1bOP";
const char kF2[] = "\x1bOQ";
const char kF3[] = "\x1bOR";
const char kAltR[] = "\x1br";
const char kPrompt[] = "Press any key";
constexpr uint8_t kSysopColour = 0x0E;
constexpr uint8_t kCallerColour = 0x0B;
constexpr uint8_t kStatusColour = 0x1F;  // white on blue, the test board's

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

class ChatE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.strings[10] = "@X0E sysop's colour";
    board_.strings[11] = "@X0B caller's colour";
    board_.drop.SetTimeLeftBase("12:00:00");
    board_.config.SetSysopName("Marla Keynes");
    NodeStatsRecord stats;
    board_.AppendRecord("BBS1.DAT", stats);
    board_.WriteText("LASTCALL.DAT", "");
    board_.WriteText("CHATSTAR.ANS", "Welcome to chat\r\n");
    board_.WriteText("CHATSTA1.ANS", "The sysop breaks in\r\n");
    board_.WriteText("CHATEND.ANS", "Chat is over\r\n");
    board_.WriteText("WORDWRAP.CFG", "BTW by_the_way\r\n");
    // A frame drawn from the top left, as ANSI frames are.
    std::string frame = "@CLS@\x1b[1;1H[split frame]\r\n";
    for (int row = 2; row <= 10; ++row) frame += "\r\n";
    frame += "-- sysop --\r\n";
    for (int row = 12; row <= 21; ++row) frame += "\r\n";
    frame += "-- caller --\r\n";
    board_.WriteText("SPLIT.ANS", frame);
  }

  std::string Log() const { return ReadFile(board_.Path("LOG1.TXT")); }
  int NodeStatus() const {
    const std::string bytes = ReadFile(board_.Path("NODE.1"));
    return bytes.size() >= 72 ? static_cast<uint8_t>(bytes[71]) : -1;
  }

  TestBoard board_;
};

TEST_F(ChatE2e, LineChatFromF1ToF1) {
  ChatSession session(&board_);
  ASSERT_TRUE(session.Ok());
  // A caller who asked for a chat has the name highlighted until one runs.
  board_.drop.SetChatRequested(true);
  board_.Write();
  session.Start();
  ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
  session.SysopTypes(kF1);
  ASSERT_TRUE(session.CallerSees("Welcome to chat"));
  session.SysopTypes("Hello");
  ASSERT_TRUE(session.CallerSees("Hello"));
  // A backspace at column 1 does nothing; the caller's ESC ends nothing.
  session.CallerTypes("\r\b");
  session.CallerTypes("x\bhi BtW\x1b @HANGUP@\r");
  ASSERT_TRUE(session.CallerSees("hi by the way @HANGUP@"));
  session.CallerTypes(std::string(70, 'a') + " carriedX\r");
  ASSERT_TRUE(session.CallerSees("carriedX"));
  session.SysopTypes("still here\r");
  ASSERT_TRUE(session.CallerSees("still here"));
  EXPECT_EQ(NodeStatus(), 17);
  EXPECT_NE(Log().find("  Sysop started linechat."), std::string::npos) << Log();
  session.SysopTypes(kF1);
  ASSERT_TRUE(session.CallerSees("Chat is over"));
  const RunResult r = session.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Log().find("  Sysop ended linechat."), std::string::npos) << Log();

  // The caller's picture.
  const auto caller = session.CallerView();
  const int hello = ViewFindRow(*caller, "Hello");
  ASSERT_NE(hello, 0);
  EXPECT_EQ(ViewRow(*caller, hello + 1), "hi by the way @HANGUP@");
  EXPECT_EQ(ViewRow(*caller, hello + 2), std::string(70, 'a'));
  EXPECT_EQ(ViewRow(*caller, hello + 3), "carriedX");
  EXPECT_NE(VtermView::Index(caller->Cell(hello, 1).fg),
            VtermView::Index(caller->Cell(hello + 1, 1).fg));

  // The sysop's screen at the end.
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  const int row = dump.FindRow("Hello");
  ASSERT_NE(row, 0) << dump.Text();
  // The chat opens where the prompt waited.
  EXPECT_EQ(dump.TrimmedRow(row - 1), "Press any key to continue Welcome to chat");
  EXPECT_EQ(dump.TrimmedRow(row + 1), "hi by the way @HANGUP@");
  EXPECT_EQ(dump.TrimmedRow(row + 2), std::string(70, 'a'));
  EXPECT_EQ(dump.TrimmedRow(row + 3), "carriedX");
  EXPECT_EQ(dump.TrimmedRow(row + 4), "still here");
  EXPECT_EQ(dump.TrimmedRow(row + 5), "Chat is over");
  EXPECT_EQ(dump.Attr(7, 1), kStatusColour);
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(dump.Attr(x, row), kSysopColour) << x;
  for (int x = 1; x <= 13; ++x) EXPECT_EQ(dump.Attr(x, row + 1), kCallerColour) << x;
}

TEST_F(ChatE2e, TheSysopsEscEndsALineChatFromF2) {
  ChatSession session(&board_);
  ASSERT_TRUE(session.Ok());
  board_.Write();
  session.Start();
  ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
  session.SysopTypes(kF2);
  ASSERT_TRUE(session.CallerSees("The sysop breaks in"));
  session.SysopTypes("bye");
  ASSERT_TRUE(session.CallerSees("bye"));
  session.SysopTypes("\x1b");
  ASSERT_TRUE(session.CallerSees("Chat is over"));
  const RunResult r = session.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(board_.ReadScreenDump().FindRow("Chat is over"), 0);
}

TEST_F(ChatE2e, SplitChatFromF3ToEsc) {
  board_.drop.SetUserName("Bartholomew J. Simpson");
  ChatSession session(&board_);
  ASSERT_TRUE(session.Ok());
  board_.Write();
  session.Start();
  ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
  session.SysopTypes(kF3);
  ASSERT_TRUE(session.CallerSees("Bartholomew J"));
  ASSERT_TRUE(session.SysopSees("Bartholomew J"));
  {
    // The status display gave its rows to the frame: both pictures alike.
    const auto sysop = session.SysopView();
    const auto caller = session.CallerView();
    for (const VtermView* view : {sysop.get(), caller.get()}) {
      EXPECT_EQ(ViewRow(*view, 1), "[split frame]");
      EXPECT_EQ(ViewRow(*view, 11), "-- sysop --" + std::string(48, ' ') + "Marla Keynes");
      EXPECT_EQ(ViewRow(*view, 22), "-- caller --" + std::string(47, ' ') + "Bartholomew J");
    }
  }
  for (int n = 1; n <= 9; ++n) session.SysopTypes("s" + std::to_string(n) + "\r");
  ASSERT_TRUE(session.CallerSees(" s9"));
  for (int n = 1; n <= 10; ++n) session.CallerTypes("c" + std::to_string(n) + "\r");
  ASSERT_TRUE(session.CallerSees(" c10"));
  session.CallerTypes("word " + std::string(72, 'q') + "Z\r@HANGUP@");
  ASSERT_TRUE(session.CallerSees("@HANGUP@"));
  session.SysopTypes("hey\r");
  ASSERT_TRUE(session.SysopSees(" hey"));
  session.Settle(200);
  {
    const auto sysop = session.SysopView();
    const auto caller = session.CallerView();
    for (const VtermView* view : {sysop.get(), caller.get()}) {
      EXPECT_EQ(ViewRow(*view, 2), " s8");
      EXPECT_EQ(ViewRow(*view, 3), " s9");
      EXPECT_EQ(ViewRow(*view, 4), " hey");
      for (int row = 5; row <= 10; ++row) EXPECT_EQ(ViewRow(*view, row), "") << row;
      EXPECT_EQ(ViewRow(*view, 12), " c9");
      EXPECT_EQ(ViewRow(*view, 13), " c10");
      EXPECT_EQ(ViewRow(*view, 14), " word");
      EXPECT_EQ(ViewRow(*view, 15), " " + std::string(72, 'q') + "Z");
      EXPECT_EQ(ViewRow(*view, 16), " @HANGUP@");
      // After the sysop's line the cursor waits where the caller types.
      EXPECT_EQ(view->CursorRow(), 16);
      EXPECT_EQ(view->CursorColumn(), 10);
    }
  }
  // Alt-R draws the frame again, and only the frame.
  session.SysopTypes(kAltR);
  for (int i = 0; i < 250 && Count(session.Received(), "[split frame]") < 2; ++i) {
    session.Settle(20);
  }
  EXPECT_EQ(Count(session.Received(), "[split frame]"), 2u);
  session.Settle(200);
  EXPECT_EQ(ViewRow(*session.CallerView(), 22), "-- caller --");
  EXPECT_EQ(ViewRow(*session.CallerView(), 16), "");
  EXPECT_NE(Log().find("  Sysop started splitchat."), std::string::npos) << Log();
  EXPECT_EQ(NodeStatus(), 17);

  session.SysopTypes("\x1b");
  const RunResult r = session.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Log().find("  Sysop ended splitchat."), std::string::npos) << Log();
  // The status display is back and the chat's end cleared the window.
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_EQ(dump.Row(1).substr(0, 17), " User:Bartholomew") << dump.Text();
  EXPECT_EQ(dump.FindRow("split frame"), 0) << dump.Text();
  EXPECT_EQ(dump.FindRow("@HANGUP@"), 0) << dump.Text();
}

TEST_F(ChatE2e, TheCallerHangingUpInAChatEndsTheSession) {
  for (const char* key : {kF1, kF3}) {
    ChatSession session(&board_);
    ASSERT_TRUE(session.Ok());
    board_.Write();
    session.Start();
    ASSERT_TRUE(session.CallerSees(kPrompt, 10000)) << key;
    session.SysopTypes(key);
    ASSERT_TRUE(session.CallerSees(key == kF1 ? "Welcome to chat" : "[split frame]")) << key;
    session.CallerHangsUp();
    const RunResult r = session.Finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(board_.ReadScreenDump().FindRow("Lost carrier"), 0) << key;
  }
}

TEST_F(ChatE2e, TheSysopsTerminalClosingEndsTheChatAndTheDoorGoesOn) {
  for (const char* key : {kF1, kF3}) {
    const bool line = key == kF1;
    SCOPED_TRACE(line ? "line chat" : "split chat");
    ChatSession session(&board_);
    ASSERT_TRUE(session.Ok());
    board_.Write();
    session.Start();
    ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
    session.SysopTypes(key);
    const char* opening = line ? "Welcome to chat" : "[split frame]";
    ASSERT_TRUE(session.CallerSees(opening));
    session.SysopTerminalCloses();
    // Nobody is left to press ESC: the chat ends as ESC ends it, and the
    // door goes on headless to its usual end.
    const RunResult r = session.Finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string ended = line ? "  Sysop ended linechat." : "  Sysop ended splitchat.";
    EXPECT_NE(Log().find(ended), std::string::npos) << Log();
    const std::string received = session.Received();
    const size_t opened = received.rfind(opening);
    ASSERT_NE(opened, std::string::npos);
    // The caller sees the chat close: the closing file, or the split
    // screen cleared.
    EXPECT_NE(received.find(line ? "Chat is over" : "\x1b[2J", opened), std::string::npos);
    const ScreenDump dump = board_.ReadScreenDump();
    EXPECT_EQ(dump.FindRow("Lost carrier"), 0) << dump.Text();
    EXPECT_EQ(NodeStatus(), 17);
  }
}

TEST_F(ChatE2e, AltVSendsTheNamedFileAndTheSessionStaysSupervisedMeanwhile) {
  enum class Then { kEnter, kCallerHangsUp, kTerminalCloses };
  const struct {
    Then then;
    const char* name;
    bool sent;
  } cases[] = {
      {Then::kEnter, "Enter", true},
      // The session ends without waiting for the sysop's Enter.
      {Then::kCallerHangsUp, "caller hangs up", false},
      // A name cut off by the terminal going away is never sent; the door
      // goes on headless to its usual end.
      {Then::kTerminalCloses, "terminal closes", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChatSession session(&board_);
    ASSERT_TRUE(session.Ok());
    board_.WriteText("SECRET.TXT", "the file for the caller\r\n");
    board_.Write();
    session.Start();
    ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
    session.SysopTypes("\x1bv");
    ASSERT_TRUE(session.SysopSees("Enter local filename to view:"));
    session.SysopTypes("SECRET.TXT");
    ASSERT_TRUE(session.SysopSees("view:SECRET.TXT"));
    switch (c.then) {
      case Then::kEnter:
        session.SysopTypes("\r");
        ASSERT_TRUE(session.CallerSees("the file for the caller"));
        session.CallerTypes("x");
        break;
      case Then::kCallerHangsUp:
        session.CallerHangsUp();
        break;
      case Then::kTerminalCloses:
        session.SysopTerminalCloses();
        break;
    }
    const RunResult r = session.Finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(session.Received().find("the file for the caller") != std::string::npos, c.sent);
    const ScreenDump dump = board_.ReadScreenDump();
    EXPECT_EQ(dump.FindRow("Lost carrier") != 0, c.then == Then::kCallerHangsUp) << dump.Text();
  }
}

TEST_F(ChatE2e, ALineChatWhereOnlyTheSysopTypesEndsAtTheTimeLimit) {
  // 240 s left; the clock runs 30 times faster, the sysop types every 15 s
  // of it and the caller never.
  board_.drop.SetSecondsLeft(240);
  board_.strings[200] = "Only a few minutes left!";
  board_.WriteText("NOTIME.ANS", "Your time is up\r\n");
  ChatSession session(&board_);
  ASSERT_TRUE(session.Ok());
  board_.Write();
  session.Start({{"ORVANE_CLOCK", "2026-12-22T12:00:00*30"}});
  ASSERT_TRUE(session.CallerSees(kPrompt, 10000));
  session.SysopTypes(kF1);
  ASSERT_TRUE(session.CallerSees("Welcome to chat"));
  // Well past the limit: 16 s of typing is 8 minutes on the door's clock.
  for (int i = 0; i < 32 && !session.Ended(); ++i) {
    session.SysopTypes("a");
    session.Settle(500);
  }
  ASSERT_TRUE(session.Ended()) << "the chat outlived the caller's time";
  const RunResult r = session.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string received = session.Received();
  const size_t warned = received.find("Only a few minutes left!");
  EXPECT_NE(warned, std::string::npos);
  EXPECT_NE(received.find("Your time is up", warned == std::string::npos ? 0 : warned),
            std::string::npos);
  const ScreenDump dump = board_.ReadScreenDump();
  EXPECT_NE(dump.FindRow("Usertime expired"), 0) << dump.Text();
  EXPECT_EQ(Log().find("Sysop ended linechat."), std::string::npos) << Log();
}

}  // namespace
}  // namespace orv::test
