// ProbeTerminal against a scripted terminal on the caller's side of the line:
// one that answers, late, never, or with keys typed around its replies; and
// the caller's terminal as Caller() tells it.
#include "orvane/door/terminal_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/screen.h"
#include "orvane/door/session_info.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/console/testing.h"
#include "tests/api_input/api_input_fixture.h"

namespace orv::test {
namespace {

using Code = Key::Code;
using std::chrono::milliseconds;

constexpr const char* kReport = "\x1b[50;132R";
constexpr const char* kCterm = "\x1b[=67;84;101;114;109;1;316c";

// What the terminal sends once both questions have reached it: each piece
// after its pause.
struct Piece {
  int pause_ms;
  std::string bytes;
};

// The caller's terminal: reads what the door sends until the cursor report
// and the attributes are asked for, then plays its script.
class ScriptedTerminal {
 public:
  ScriptedTerminal(const SocketPair& line, std::vector<Piece> script)
      : thread_([this, fd = line.caller, &line, script = std::move(script)] {
          char buf[512];
          while (asked_.find("\x1b[6n") == std::string::npos ||
                 asked_.find("\x1b[c") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return;
            asked_.append(buf, static_cast<size_t>(n));
          }
          for (const Piece& piece : script) {
            std::this_thread::sleep_for(milliseconds(piece.pause_ms));
            line.Send(piece.bytes);
          }
        }) {}
  ~ScriptedTerminal() { Join(); }
  // What the door sent up to its questions, once the script has played.
  const std::string& Asked() {
    Join();
    return asked_;
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::string asked_;
  std::thread thread_;
};

class ProbeTest : public ApiInputTest {
 protected:
  void SetUp() override {
    ApiInputTest::SetUp();
    api::ResetProbeForTests();
    Drop().SetGraphicsMode("ANS");
    screen::Watch(80, 25);
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    api::ResetProbeForTests();
    ApiInputTest::TearDown();
  }

  // Every key that reaches the door now, up to the first wait with none.
  std::vector<Key> KeysLeft() {
    std::vector<Key> keys;
    // What the line still brings in comes within the fixture's quiet time.
    for (int quiet = 0; quiet < 3;) {
      if (auto key = api::KeyReady()) {
        keys.push_back(*key);
        quiet = 0;
      } else {
        ++quiet;
        std::this_thread::sleep_for(milliseconds(100));
      }
    }
    return keys;
  }

  static std::string Describe(const std::vector<Key>& keys) {
    std::string s;
    for (const Key& key : keys) s += test::Describe(key) + " ";
    return s;
  }
};

TEST_F(ProbeTest, ATerminalThatAnswersGivesItsSizeAndKind) {
  const struct {
    const char* name;
    std::vector<Piece> script;
    int columns, rows;
    bool cterm;
    const char* version;
  } cases[] = {
      {"at once", {{0, std::string(kReport) + kCterm}}, 132, 50, true, "1.316"},
      {"piece by piece",
       {{0, "\x1b[50;"}, {30, "132R\x1b[=67;84;"}, {30, "101;114;109;1;316c"}},
       132,
       50,
       true,
       "1.316"},
      {"late, within the wait", {{600, kReport}, {200, kCterm}}, 132, 50, true, "1.316"},
      {"attributes first", {{0, std::string(kCterm) + kReport}}, 132, 50, true, "1.316"},
      {"no CTerm", {{0, "\x1b[24;80R\x1b[?1;2c"}}, 80, 24, false, ""},
      {"a CTerm of one number",
       {{0, "\x1b[25;80R\x1b[=67;84;101;114;109;1316c"}},
       80,
       25,
       true,
       "1316"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api::ResetProbeForTests();
    screen::Watch(80, 25);
    ScriptedTerminal terminal(caller_, c.script);
    const TerminalProbe probe = api::ProbeTerminal(milliseconds(3000));
    terminal.Join();
    EXPECT_TRUE(probe.answered);
    EXPECT_EQ(probe.columns, c.columns);
    EXPECT_EQ(probe.rows, c.rows);
    EXPECT_EQ(probe.cterm, c.cterm);
    EXPECT_EQ(probe.version, c.version);
    // No drop file size: the terminal's is the caller's, and the model's.
    const Caller caller = session_info::CurrentCaller();
    EXPECT_EQ(caller.screen_columns, c.columns);
    EXPECT_EQ(caller.screen_rows, c.rows);
    EXPECT_EQ(screen::View().Columns(), c.columns);
    EXPECT_EQ(screen::View().Rows(), c.rows);
    const std::vector<Key> keys = KeysLeft();
    EXPECT_TRUE(keys.empty()) << Describe(keys);
  }
}

TEST_F(ProbeTest, TheQuestionsPutTheCursorBackAndMissTheLocalScreen) {
  DoorWrite("Hello");
  Received();
  const int local_x = Screen().WhereX();
  const int local_y = Screen().WhereY();
  const Text local_row = Screen().RowText(3);
  ScriptedTerminal terminal(caller_, {{0, std::string(kReport) + kCterm}});
  api::ProbeTerminal(milliseconds(3000));
  const std::string asked = terminal.Asked() + Received();
  EXPECT_EQ(asked, "\x1b[999;999H\x1b[6n\x1b[c\x1b[1;6H");
  EXPECT_EQ(screen::View().CursorColumn(), 6);
  EXPECT_EQ(screen::View().CursorRow(), 1);
  EXPECT_EQ(Screen().WhereX(), local_x);
  EXPECT_EQ(Screen().WhereY(), local_y);
  EXPECT_EQ(Screen().RowText(3), local_row);
}

TEST_F(ProbeTest, ATerminalThatNeverAnswersLeavesTheDefaults) {
  ScriptedTerminal terminal(caller_, {});
  const TerminalProbe probe = api::ProbeTerminal(milliseconds(300));
  EXPECT_FALSE(probe.answered);
  EXPECT_EQ(probe.columns, 0);
  EXPECT_FALSE(probe.cterm);
  const Caller caller = session_info::CurrentCaller();
  EXPECT_EQ(caller.screen_columns, 80);
  EXPECT_EQ(caller.screen_rows, 25);
  EXPECT_EQ(screen::View().Columns(), 80);
  caller_.Send("q");
  EXPECT_EQ(api::GetKey(), Char('q'));
}

TEST_F(ProbeTest, RepliesAfterTheWaitNeverReachTheKeys) {
  // The probe gives up; the replies come later, among keys.
  ScriptedTerminal terminal(caller_,
                            {{500, std::string("x") + kReport + "y" + kCterm + "\x1b[1;2R" + "z"}});
  const TerminalProbe probe = api::ProbeTerminal(milliseconds(100));
  EXPECT_FALSE(probe.answered);
  terminal.Join();
  // The second report is no reply once the first came: a key (Shift-F3).
  const std::vector<Key> expected = {Char('x'), Char('y'), Named(Code::F3), Char('z')};
  const std::vector<Key> keys = KeysLeft();
  EXPECT_EQ(keys, expected) << Describe(keys);
  EXPECT_EQ(session_info::CurrentCaller().screen_columns, 80) << "a late size is not taken";
}

TEST_F(ProbeTest, KeysTypedAroundTheRepliesReachTheDoorOnceInOrder) {
  caller_.Send("ab\x1b[B");  // typed before the questions went out
  ASSERT_TRUE(Eventually([] { return ComCharReady(); }));
  ScriptedTerminal terminal(caller_, {{0, "c"},
                                      {20, std::string("\x1b[A") + kReport + "\x1b"},
                                      {20, std::string("[C") + "d" + kCterm + "e\x1b"}});
  ConsoleInjectKeys("s");
  const TerminalProbe probe = api::ProbeTerminal(milliseconds(3000));
  terminal.Join();
  EXPECT_TRUE(probe.answered);
  EXPECT_EQ(probe.columns, 132);
  EXPECT_TRUE(probe.cterm);
  // Each side's keys in the order typed; the sides take turns as always.
  const std::vector<Key> caller_keys = {Char('a'), Char('b'),       Named(Code::Down),
                                        Char('c'), Named(Code::Up), Named(Code::Right),
                                        Char('d'), Char('e'),       Char(27)};
  const std::vector<Key> keys = KeysLeft();
  std::vector<Key> from_caller, from_sysop;
  for (const Key& key : keys) (key.from_sysop ? from_sysop : from_caller).push_back(key);
  EXPECT_EQ(from_caller, caller_keys) << Describe(keys);
  EXPECT_EQ(from_sysop, std::vector<Key>{Char('s', true)}) << Describe(keys);
}

TEST_F(ProbeTest, AFloodOfEscapesNeitherHoldsTheProbeNorGivesAReply) {
  // ESC after ESC, each one a sequence that might become a reply (less than
  // the line holds: it drops the overrun), then later a reply cut by an ESC,
  // the whole reply, and a key.
  std::vector<Piece> flood;
  for (int i = 0; i < 3; ++i) flood.push_back({0, std::string(4096, '\x1b')});
  flood.push_back({1000, "\x1b[50;\x1b[50;132Rz"});
  ScriptedTerminal terminal(caller_, flood);
  const TerminalProbe probe = api::ProbeTerminal(milliseconds(200));
  EXPECT_FALSE(probe.answered);
  // Everything but the key is an ESC or dropped; the key comes, once.
  std::vector<Key> others;
  int escapes = 0;
  for (;;) {
    const Key key = api::GetKey();
    if (key == Char('z')) break;
    if (key == Char(27)) {
      ++escapes;
    } else {
      others.push_back(key);
    }
  }
  terminal.Join();
  EXPECT_EQ(escapes, 3 * 4096) << "each ESC a key, once";
  EXPECT_TRUE(others.empty()) << Describe(others);
  EXPECT_FALSE(api::KeyReady().has_value());
}

TEST_F(ProbeTest, NoQuestionWithoutAnAnsiCallerOnALine) {
  Drop().SetGraphicsMode("ASC");
  EXPECT_FALSE(api::ProbeTerminal(milliseconds(200)).answered);
  EXPECT_EQ(Received(), "");
  Drop().SetGraphicsMode("ANS");
  Drop().SetLocalSession(true);
  EXPECT_FALSE(api::ProbeTerminal(milliseconds(200)).answered);
  EXPECT_EQ(Received(), "");
}

TEST_F(ProbeTest, TheDropFilesSizeWinsOverTheTerminals) {
  StartDropFile().screen_rows = 30;  // DOOR.SYS: the page length only
  ScriptedTerminal terminal(caller_, {{0, std::string(kReport) + kCterm}});
  const TerminalProbe probe = api::ProbeTerminal(milliseconds(3000));
  EXPECT_EQ(probe.rows, 50) << "the probe tells what the terminal said";
  const Caller caller = session_info::CurrentCaller();
  EXPECT_EQ(caller.screen_columns, 132);
  EXPECT_EQ(caller.screen_rows, 30);
  EXPECT_EQ(screen::View().Rows(), 30);
}

TEST(ProbeReplyTest, RepliesAreReadByteByByte) {
  using api::ReplyState;
  const struct {
    std::string after_esc;
    ReplyState state;
  } cases[] = {
      {"", ReplyState::Incomplete},
      {"[", ReplyState::Incomplete},
      {"[24;8", ReplyState::Incomplete},
      {"[24;80R", ReplyState::CursorReport},
      {"[?1;2c", ReplyState::Attributes},
      {"[c", ReplyState::Attributes},
      {"[=67;84;", ReplyState::Incomplete},
      {"[24R", ReplyState::NotReply},
      {"[;80R", ReplyState::NotReply},
      {"[?24;80R", ReplyState::NotReply},
      {"[A", ReplyState::NotReply},
      {"[2~", ReplyState::NotReply},
      {"O", ReplyState::NotReply},
      {"[24;80;1R", ReplyState::NotReply},
      {"[" + std::string(80, '1'), ReplyState::NotReply},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(api::ReadProbeReply(c.after_esc).state, c.state) << c.after_esc;
  }
  const api::ReplyStep big = api::ReadProbeReply("[99999999999;5R");
  EXPECT_EQ(big.row, 9999);
  EXPECT_EQ(big.column, 5);
}

TEST_F(ApiInputTest, CallerTellsTheTerminal) {
  api::ResetProbeForTests();
  Drop().SetGraphicsMode("ANS");
  Caller caller = session_info::CurrentCaller();
  EXPECT_EQ(caller.emulation, Emulation::Ansi);
  EXPECT_EQ(caller.user_key, "");
  EXPECT_EQ(caller.screen_columns, 80);
  EXPECT_EQ(caller.screen_rows, 25);  // the page of 24 and the prompt's row

  // Another board's drop file says more.
  BoardDropFile& file = StartDropFile();
  file.user_key = "17";
  file.screen_columns = 132;
  file.screen_rows = 43;
  const struct {
    BoardDropFile::Emulation in_file;
    const char* mode;
    Emulation seen;
  } emulations[] = {
      {BoardDropFile::Emulation::kAvatar, "ANS", Emulation::Avatar},
      {BoardDropFile::Emulation::kRip, "ANS", Emulation::Rip},
      {BoardDropFile::Emulation::kAnsi, "ANS", Emulation::Ansi},
      {BoardDropFile::Emulation::kAscii, "ASC", Emulation::Ascii},
      // The sysop's Alt-A took ANSI away: nothing past plain text.
      {BoardDropFile::Emulation::kAvatar, "ASC", Emulation::Ascii},
  };
  for (const auto& e : emulations) {
    file.emulation = e.in_file;
    Drop().SetGraphicsMode(e.mode);
    EXPECT_EQ(session_info::CurrentCaller().emulation, e.seen) << e.mode;
  }
  caller = session_info::CurrentCaller();
  EXPECT_EQ(caller.user_key, "17");
  EXPECT_EQ(caller.screen_columns, 132);
  EXPECT_EQ(caller.screen_rows, 43);
}

}  // namespace
}  // namespace orv::test
