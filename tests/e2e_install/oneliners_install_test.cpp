// The example doors (the one-liners wall, the number game) and a test door,
// built against an install of this build as a door author builds them, run
// with a caller on a socket pair; the wall and the game also from the door
// entries of docs/boards.md.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_dropfiles/board_entries.h"
#include "tests/e2e_faults/door_process.h"
#include "tests/e2e_install/install_support.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/oneliners_wall.h"
#include "tests/support/process_runner.h"
#include "orvane/door/store.h"

namespace orv::test {
namespace {

// Installs the build tree under a temporary prefix, builds three doors against that install and
// plays them from the caller's end of a socket pair. The doors are built once, when the first
// SetUp asks for them; a failed step is kept as text, and SetUp then fails before a door is
// started. A test reads up to the prompt, types or cuts the line, waits for the exit, and only
// then reads the file left on the board.
const std::string kSource = ORV_SOURCE_DIR;

// One install and one build of each door for the whole suite.
struct Built {
  TempDir work;
  std::string oneliners;
  std::string guess;
  std::string teleconf;
  std::string end_door;
  std::string problem;
};

Built* MakeBuilt() {
  auto* b = new Built;
  const std::string prefix = b->work / "prefix";
  RunResult r = Tool(ORV_CMAKE_BIN, {"--install", ORV_BINARY_DIR, "--prefix", prefix});
  if (r.exit_code != 0) return b->problem = "install: " + r.out + r.err, b;
  for (auto [name, program] : {std::pair{"oneliners", &b->oneliners}, {"guess", &b->guess},
                                {"teleconf", &b->teleconf}}) {
    const std::string build = b->work / name;
    r = Tool(ORV_CMAKE_BIN, {"-S", kSource + "/examples/" + name, "-B", build,
                             "-DCMAKE_PREFIX_PATH=" + prefix,
                             std::string("-DCMAKE_CXX_COMPILER=") + ORV_CXX_COMPILER});
    if (r.exit_code == 0) r = Tool(ORV_CMAKE_BIN, {"--build", build});
    if (r.exit_code != 0) return b->problem = std::string(name) + ": " + r.out + r.err, b;
    *program = build + "/" + name;
  }
  // The test door through pkg-config, as a door without CMake builds.
  const RunResult flags =
      Tool(ORV_PKG_CONFIG_BIN, {"--cflags", "--libs", "orvane-doorkit"},
           {{"PKG_CONFIG_PATH", prefix + "/" + ORV_INSTALL_LIBDIR + "/pkgconfig"}});
  if (flags.exit_code != 0) return b->problem = "pkg-config: " + flags.err, b;
  b->end_door = b->work / "end_door";
  std::vector<std::string> args = {kSource + "/tests/api/doors/end_door.cpp", "-o", b->end_door};
  std::istringstream words(flags.out);
  for (std::string word; words >> word;) args.push_back(word);
  r = Tool(ORV_CXX_COMPILER, args);
  if (r.exit_code != 0) b->problem = "end door: " + r.err;
  return b;
}

const Built& Doors() {
  static std::unique_ptr<Built> built(MakeBuilt());
  return *built;
}

std::string Seed() {
  std::string lines;
  for (int i = 1; i <= 12; ++i) {
    lines += "Old Caller: line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  }
  return lines;
}

class OnelinersInstall : public SocketNodeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Doors().problem, "");
    board_.drop.SetLocalSession(false);
    board_.drop.SetGraphicsMode("ANS");
    board_.drop.SetUserName("Ada Byron");
    board_.WriteText("ONELINER.TXT", Seed());
  }
  void StartAtPrompt(const std::string& program = Doors().oneliners,
                     const std::string& prompt = "Your line") {
    door_.SetProgram(program);
    StartOnLine({"1"}, {{"ORV_TEST_END", "wait"}});
    ASSERT_TRUE(ReadUntil(caller_, prompt, 10000, &received_)) << received_ << door_.Err();
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Finish(int exit_code) {
    ASSERT_TRUE(door_.Wait(10000)) << "the door did not end";
    EXPECT_EQ(door_.KilledBy(), 0);
    EXPECT_EQ(door_.ExitCode(), exit_code) << door_.Err();
  }
  // The store's wall, a line each, as the old ONELINER.TXT held it.
  std::string Wall() const { return OnelinersWall(BoardDir()); }
  std::string BoardDir() const {
    return std::filesystem::path(board_.Path("ORVSTORE.DB")).parent_path();
  }

  std::string received_;
};

TEST_F(OnelinersInstall, ShowsTheLastTenAndAddsTheLineTypedWithDelErasing) {
  StartAtPrompt();
  EXPECT_NE(received_.find("line 03"), std::string::npos) << received_;
  EXPECT_NE(received_.find("line 12"), std::string::npos) << received_;
  EXPECT_EQ(received_.find("line 02"), std::string::npos) << received_;
  // DEL (7Fh) takes back the p before the o is typed. The hex escape ends at that o, which is no
  // hex digit.
  Type("Hellp\x7fo wall\r");
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  Finish(0);
  EXPECT_EQ(Wall(), Seed() + "Ada Byron: Hello wall\n");
}

TEST_F(OnelinersInstall, ACallerNamedLikeACodeIsShownAsText) {
  board_.drop.SetUserName("@HANGUP@");
  StartAtPrompt();
  EXPECT_NE(received_.find("@HANGUP@"), std::string::npos) << received_;
  // Still on the line: the name hung nothing up.
  Type("hi\r");
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  Finish(0);
  EXPECT_EQ(Wall(), Seed() + "@HANGUP@: hi\n");
}

TEST_F(OnelinersInstall, TheLineDroppedAtTheInputLeavesTheWallWhole) {
  StartAtPrompt();
  Type("half a li");
  close(caller_);
  caller_ = -1;
  Finish(0);
  EXPECT_EQ(Wall(), Seed());
}

TEST_F(OnelinersInstall, SigtermAtTheInputLeavesTheWallWhole) {
  StartAtPrompt();
  Type("half");
  // The echo shows that the door has taken the keys, so the signal finds it in the middle of the
  // input.
  ASSERT_TRUE(ReadUntil(caller_, "half", 5000, &received_));
  door_.Signal(SIGTERM);
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  // 128 plus 15, the number of SIGTERM: the door catches the signal and exits by itself.
  Finish(143);
  EXPECT_EQ(Wall(), Seed());
}

// The kit's libraries bring no debug information into a door built against
// the install.
TEST_F(OnelinersInstall, ADoorBuiltAgainstTheInstallCarriesNoDebugInformation) {
#ifdef ORV_SANITIZED
  GTEST_SKIP() << "a sanitizer build links its runtime's own debug information into every door";
#endif
  const std::string door = ReadFile(Doors().oneliners);
  ASSERT_FALSE(door.empty());
  EXPECT_EQ(door.find(".debug_info"), std::string::npos) << door.size() << " bytes";
}

// A full disk refuses the new line in one clear line; the wall keeps its
// lines as they were, whole.
TEST_F(OnelinersInstall, AFullDiskRefusesTheLineAndLeavesTheWallWhole) {
  // Old lines enough that the node's own files stay far below the limit; the
  // store held open here keeps them in its write-ahead log, which the new
  // line would have to grow.
  std::string seed;
  for (int i = 0; i < 1000; ++i)
    seed += "Old Caller: an old line, number " + std::to_string(i) + "\n";
  std::remove(board_.Path("ONELINER.TXT").c_str());
  Store held = Store::Open(board_.Path("ORVSTORE.DB"), "oneliners");
  held.Transaction([&](StoreRecords& r) {
    std::istringstream lines(seed);
    int n = 0;
    for (std::string line; std::getline(lines, line); ++n)
      r.PutText(fmt::format("line:{:012}", n), line);
    r.PutText("next", std::to_string(n));
  });
  const std::string log = board_.Path("ORVSTORE.DB-wal");
  const size_t logged = ReadFile(log).size();
  ASSERT_GT(logged, 65536u) << "room for the store's shared memory below the limit";
  {
    // The door inherits the limit: the log may not grow by a page.
    const FileSizeLimit full(logged + 10);
    StartAtPrompt();
    Type("refused line\r");
    EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
    Finish(1);
  }
  EXPECT_NE(door_.Err().find("store " + board_.Path("ORVSTORE.DB") + ": "), std::string::npos)
      << door_.Err();
  EXPECT_EQ(Wall(), seed) << "the old lines as they were, nothing of the new one";
}

// A door of the API's tests built through pkg-config: its destructor runs at
// every end of the session.
TEST_F(OnelinersInstall, ADoorsDestructorRunsWhenTheLineDropsOrASignalComes) {
  // The dropped line goes first and uses the fixture's socket pair. That round closes both ends,
  // so the SIGTERM round makes a new pair.
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "line dropped");
    // Without this the second round could pass on the file the first one left.
    std::remove(board_.Path("DTOR.TXT").c_str());
    received_.clear();
    if (by_signal) {
      if (caller_ >= 0) close(caller_);
      int line[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
      caller_ = line[0];
      door_end_ = line[1];
    }
    DoorProcess door;
    door.SetProgram(Doors().end_door);
    board_.Write();
    ASSERT_TRUE(
        door.Start(board_, {"1"},
                   {{"ORVANE_COM1", "fd:" + std::to_string(door_end_)}, {"ORV_TEST_END", "wait"}},
                   {door_end_}, logs_.Path()));
    // The door has inherited its end by now. A copy kept open here would keep the caller's side
    // from seeing the end of the line when the door exits.
    close(door_end_);
    door_end_ = -1;
    ASSERT_TRUE(ReadUntil(caller_, "READY", 10000, &received_)) << door.Err();
    if (by_signal) {
      door.Signal(SIGTERM);
    } else {
      close(caller_);
      caller_ = -1;
    }
    ASSERT_TRUE(door.Wait(10000));
    EXPECT_EQ(door.ExitCode(), by_signal ? 143 : 0) << door.Err();
    EXPECT_EQ(ReadFile(board_.Path("DTOR.TXT")), "destructor ran\n");
  }
}

// The number game, played as a caller plays it: halving the range at each
// "Higher." or "Lower." finds the number within seven tries.
// The teleconference built against the install: the store and its SQLite
// come with the kit's package.
TEST_F(OnelinersInstall, TheTeleconferenceKeepsTheRoomsLinesInItsStore) {
  StartAtPrompt(Doors().teleconf, "> ");
  Type("hello room\r");
  ASSERT_TRUE(ReadUntil(caller_, "hello room\r\n", 5000, &received_)) << received_;
  Type("/q\r");
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  Finish(0);
  const Store room = Store::Open(board_.Path("ORVSTORE.DB"), "teleconf");
  const std::vector<std::string> lines = room.Keys("line:");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(room.GetText(lines[0]), "Ada Byron: hello room");
}

class GuessInstall : public OnelinersInstall {
 protected:
  void SetUp() override {
    OnelinersInstall::SetUp();
    board_.WriteText("GUESS.ORV", ReadFile(kSource + "/examples/guess/GUESS.ORV"));
  }
  void StartAtMenu() { StartAtPrompt(Doors().guess, "Your choice:"); }
  // Waits for the first of `texts` to come; answers what came up to and
  // including it, and keeps what followed for the next wait.
  std::string Await(std::initializer_list<std::string> texts) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      size_t at = std::string::npos, length = 0;
      for (const std::string& text : texts) {
        const size_t found = unread_.find(text);
        if (found < at) at = found, length = text.size();
      }
      if (at != std::string::npos) {
        const std::string got = unread_.substr(0, at + length);
        unread_.erase(0, at + length);
        received_ += got;
        return got;
      }
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << *texts.begin() << " not in: " << testing::PrintToString(unread_)
                      << " after " << testing::PrintToString(received_) << door_.Err();
        return {};
      }
      ReadUntil(caller_, "\x01never", 100, &unread_);
    }
  }
  // Plays one round from the menu, up to the menu shown again; answers the
  // tries it took, 0 when the game answered something else.
  int PlayRound(const std::string& key) {
    Type(key);
    Await({"(1-100):"});
    int low = 1, high = 100;
    for (int tries = 1; tries <= 7; ++tries) {
      const int guess = (low + high) / 2;
      // Letters are no digits: the game never sees them.
      Type("x" + std::to_string(guess) + "\r");
      const std::string got = Await({"(1-100):", "Press any key", "Your choice:"});
      if (got.find("Right, Ada Byron, in " + std::to_string(tries) + " tries!") !=
          std::string::npos) {
        // The caller reads the result: neither the menu nor a clear comes before a key.
        EXPECT_EQ(got.find("Your choice:"), std::string::npos) << got;
        EXPECT_EQ(got.find("\x1b[2J"), std::string::npos) << got;
        Type(" ");
        Await({"Your choice:"});
        return tries;
      }
      if (got.find("Higher.") != std::string::npos) {
        low = guess + 1;
      } else if (got.find("Lower.") != std::string::npos) {
        high = guess - 1;
      } else {
        return 0;
      }
    }
    return 0;
  }
  std::string Best() const { return ReadFile(board_.Path("GUESS.TXT")); }

  // What came after the last match; it joins received_ only when Await passes it on.
  std::string unread_;
};

TEST_F(GuessInstall, ARoundFoundByHalvingIsTheBestAndQuitSavesIt) {
  StartAtMenu();
  const int tries = PlayRound("p");
  ASSERT_GE(tries, 1) << received_;
  Type("B");
  EXPECT_NE(Await({"Your choice:"}).find("Best round: " + std::to_string(tries) + " tries"),
            std::string::npos);
  Type("q");
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  Finish(0);
  EXPECT_NE(received_.find("Bye, Ada Byron."), std::string::npos) << received_;
  EXPECT_EQ(Best(), std::to_string(tries) + "\n");
}

TEST_F(GuessInstall, TheLineDroppedInARoundStillSavesTheBest) {
  // A round won here takes at most seven tries, so the 12 has to give way.
  board_.WriteText("GUESS.TXT", "12\n");
  StartAtMenu();
  const int tries = PlayRound("P");
  ASSERT_GE(tries, 1) << received_;
  Type("p");
  Await({"(1-100):"});
  // No return follows: the line drops with a guess half typed, and this unfinished round must not
  // change the best.
  Type("5");
  close(caller_);
  caller_ = -1;
  Finish(0);
  EXPECT_EQ(Best(), std::to_string(tries) + "\n");
}

// The wall and the game built against the install, started by each door
// entry docs/boards.md gives a board that hands over no socket: on a
// pseudo-terminal that is the door's controlling terminal, or connecting back
// to the board's port.
TEST(BoardEntriesInstall, TheWallAndTheGameRunFromEveryEntry) {
  ASSERT_EQ(Doors().problem, "");
  const std::vector<MenuEntry> entries = MenuEntries(BoardsDoc());
  ASSERT_GE(entries.size(), 2u);
  // 0x82, e acute, in the door's own files: UTF-8 on a UTF-8 line.
  const std::string probe = "Caf\x82";
  for (const MenuEntry& entry : entries) {
    ASSERT_EQ(EntryProblem(entry), "");
    const bool utf8 = entry.fields.count("encoding") && entry.fields.at("encoding") == "utf8";
    const std::string shown = utf8 ? "Caf\xC3\xA9" : probe;
    for (const bool game : {false, true}) {
      SCOPED_TRACE(entry.name + (game ? ", guess" : ", oneliners"));
      TempDir root;
      const std::string dir = root / "door";
      const std::string drop = root / "node2";
      std::filesystem::create_directories(dir);
      std::filesystem::create_directories(drop);
      WriteFile(drop + "/door32.sys", NoSocketDoor32(2));
      WriteFile(dir + "/ONELINER.TXT", "Old Caller: " + probe + " au lait\n");
      std::string menu = ReadFile(kSource + "/examples/guess/GUESS.ORV");
      menu.insert(menu.find("@X0FYour choice:"), probe + "\r\n");
      WriteFile(dir + "/GUESS.ORV", menu);
      BoardPort port;
      ASSERT_GT(port.port, 0);
      const DoorLaunch launch =
          EntryLaunch(entry, game ? Doors().guess : Doors().oneliners, dir, drop + "/door32.sys",
                      port, {"PATH=/usr/bin:/bin", "HOME=" + root.Path(), "TERM=xterm"});
      const std::vector<Step> steps = game ? std::vector<Step>{{"Your choice:", "q"}}
                                           : std::vector<Step>{{"Your line", shown + " wall\r"}};
      const DoorSeen seen = RunAsBoard(launch, steps);
      ASSERT_TRUE(seen.connected) << seen.err;
      EXPECT_EQ(seen.exit_code, 0) << seen.caller << seen.err;
      EXPECT_EQ(seen.caller.find('\xFF'), std::string::npos) << "no telnet on these lines";
      EXPECT_NE(seen.caller.find(shown), std::string::npos) << seen.caller;
      if (utf8) {
        EXPECT_TRUE(IsUtf8(seen.caller)) << seen.caller;
      }
      VtermView view(25, 80);
      view.Feed(seen.caller);
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(view.RowText(row).find("Heap memory:"), std::string::npos) << view.RowText(row);
        EXPECT_EQ(view.RowText(row).find("User:"), std::string::npos) << view.RowText(row);
      }
      if (game) {
        EXPECT_NE(seen.caller.find("Bye, kimt."), std::string::npos) << seen.caller;
      } else {
        EXPECT_EQ(OnelinersWall(dir),
                  "Old Caller: " + probe + " au lait\nkimt: " + probe + " wall\n");
      }
    }
  }
}

}  // namespace
}  // namespace orv::test
