// The one-liners wall started as other boards start a door: each format's
// caller adds a line, two nodes add theirs at the same moment, and a caller
// on a UTF-8 terminal reads and writes the wall's CP437 letters. The wall is
// the door's store; each test starts it from an ONELINER.TXT the earlier
// version left, which the door takes in.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_dropfiles/dropfile_fixture.h"
#include "tests/support/oneliners_wall.h"
#include "tests/support/pg_server.h"

namespace orv::test {
namespace {

const std::string kSeed = "Old Caller: first line\nOld Caller: second line\n";

std::string Wall(const DoorDir& door) {
  return OnelinersWall(door.dir);
}

TEST(OnelinersDoors, EachFormatsCallerAddsALineUnderTheHandle) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    DoorDir door;
    WriteFile(door.dir + "/ONELINER.TXT", kSeed);
    SocketPair pair;
    WriteFile(door.dir + "/" + f.file, Edited(f.file, f.remote, pair.door));
    std::map<std::string, std::string> env = LineEnv(f, pair);
    std::string got;
    const RunResult r = RunWhile(
        ORV_ONELINERS_BIN, door.Options({"--dropfile", f.file}, env, {pair.door}),
        [&] {
          ASSERT_TRUE(ReceiveUntil(pair, "Your line, " + std::string(f.name) + ":", 10000, &got))
              << got;
          // DEL, as telnet clients send for backspace, erases.
          pair.Send("Hellp\x7fo wall\r");
        },
        [&] { got += pair.Receive(20); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(got.find("second line"), std::string::npos) << "the wall is shown: " << got;
    EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0) == 0, f.telnet);
    EXPECT_EQ(Wall(door), kSeed + f.name + ": Hello wall\n");
    EXPECT_EQ(ShownMinutes(door.Screen()), f.minutes);
  }
}

TEST(OnelinersDoors, EachFormatsLocalSessionIsTypedAtTheConsole) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    DoorDir door;
    WriteFile(door.dir + "/ONELINER.TXT", kSeed);
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    // A line set for the port stays unused: the file says local.
    SocketPair pair;
    WriteFile(door.dir + "/" + f.file, Edited(f.file, f.local, pair.door));
    RunOptions o = door.Options({"--dropfile", f.file},
                                {{"ORVANE_COM1", "fd:" + std::to_string(pair.door)}}, {pair.door});
    const RunResult r = RunAtTerminal(terminal, ORV_ONELINERS_BIN, o, [&] {
      EXPECT_TRUE(terminal.WaitFor("Your line", 10000)) << terminal.Drawn();
      terminal.Type("From the console\r");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(pair.Receive(), "") << "nothing goes to a line in a local session";
    EXPECT_EQ(Wall(door), kSeed + f.name + ": From the console\n");
  }
}

// The wall's lines as a set, each checked whole.
std::multiset<std::string> Lines(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// 2 x 50 callers, each pair at the same moment.
TEST(OnelinersDoors, TwoNodesAddingAtOnceLoseNothing) {
  DoorDir door;
  WriteFile(door.dir + "/ONELINER.TXT", kSeed);
  struct Node {
    int number;
    const char* handle;
  };
  const Node nodes[] = {{1, "kimt"}, {2, "lee"}};
  std::multiset<std::string> expected = Lines(kSeed);
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SocketPair pairs[2];
    std::vector<std::thread> doors;
    RunResult results[2];
    std::atomic<int> ended{0};
    for (int i = 0; i < 2; ++i) {
      const std::string drop = door.root / ("node" + std::to_string(nodes[i].number));
      std::filesystem::create_directories(drop);
      std::string text = Edited("DOOR32.SYS", Formats()[0].remote, pairs[i].door);
      text = WithLine(WithLine(text, 7, nodes[i].handle), 11, std::to_string(nodes[i].number));
      WriteFile(drop + "/DOOR32.SYS", text);
      RunOptions o = door.Options({"--dropfile", drop + "/DOOR32.SYS"}, {}, {pairs[i].door});
      o.env.erase("ORVANE_SCREEN_DUMP");
      doors.emplace_back([&, i, o] {
        results[i] = RunProgram(ORV_ONELINERS_BIN, o);
        ++ended;
      });
    }
    std::string got[2];
    bool ready = true;
    for (int i = 0; i < 2; ++i) {
      ready = ReceiveUntil(pairs[i], "Your line, " + std::string(nodes[i].handle) + ":", 10000,
                           &got[i]) &&
              ready;
    }
    // Both doors wait at the input: both lines, full length, go at once.
    std::string lines[2];
    for (int i = 0; i < 2; ++i) {
      lines[i] = std::string(57, static_cast<char>('a' + (round * 2 + i) % 26)) +
                 fmt::format("{:02}{}", round, i);
      pairs[i].Send(lines[i] + "\r");
      expected.insert(std::string(nodes[i].handle) + ": " + lines[i]);
    }
    while (ended < 2) {
      for (SocketPair& p : pairs) p.Receive(10);
    }
    for (std::thread& t : doors) t.join();
    ASSERT_TRUE(ready) << got[0] << "\n---\n" << got[1];
    for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  const std::string wall = Wall(door);
  EXPECT_EQ(Lines(wall), expected) << wall;
  EXPECT_EQ(ReadFile(door.dir + "/ONELINER.TXT"), kSeed) << "the old file left as it was";
}

// Two boards on two formats keep one wall on one server: a line added on
// the first is on the second's screen; the first board's old file seeds the
// wall, the second's is not taken in over it.
TEST(OnelinersDoors, TwoBoardsOnOneServerShareTheWall) {
  PgServer server;
  if (!server.Start()) {
    if (!server.Installed()) GTEST_SKIP() << server.Why();
    FAIL() << server.Why();
  }
  struct Board {
    const Format& format;
    const char* old_wall;
    const char* typed;
  };
  const Board boards[] = {{Formats()[0], "Old Caller: first board\n", "From the first board"},
                          {Formats()[1], "Old Caller: second board\n", "From the second board"}};
  std::string shown[2];
  for (int i = 0; i < 2; ++i) {
    const Board& b = boards[i];
    SCOPED_TRACE(b.format.file);
    DoorDir door;
    WriteFile(door.dir + "/ONELINER.TXT", b.old_wall);
    SocketPair pair;
    WriteFile(door.dir + "/" + b.format.file, Edited(b.format.file, b.format.remote, pair.door));
    const RunResult r = RunWhile(
        ORV_ONELINERS_BIN,
        door.Options({"--dropfile", b.format.file, "--store", server.Url()},
                     LineEnv(b.format, pair), {pair.door}),
        [&] {
          ASSERT_TRUE(ReceiveUntil(pair, "Your line", 10000, &shown[i])) << shown[i];
          pair.Send(std::string(b.typed) + "\r");
        },
        [&] { shown[i] += pair.Receive(20); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(PathExists(door.dir + "/ORVSTORE.DB")) << "no file beside the server";
  }
  EXPECT_NE(shown[1].find("kimt: From the first board"), std::string::npos) << shown[1];
  EXPECT_EQ(shown[1].find("Old Caller: second board"), std::string::npos) << shown[1];
  EXPECT_EQ(WallLines(Store::Open(server.Url(), "oneliners")),
            "Old Caller: first board\nkimt: From the first board\nkimt: From the second board\n");
}

// The wall holds CP437 (0x82 is e acute); a UTF-8 terminal sees and types
// it as UTF-8, and the file keeps the board's bytes.
TEST(OnelinersDoors, AUtf8CallerSeesAndTypesTheWallsLetters) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string shown;  // the seed's letter as the caller receives it
    std::string typed;  // the caller's line as the terminal sends it
  };
  const Case cases[] = {
      {"--utf8", {"--utf8"}, {}, "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
      {"ORVANE_UTF8=1", {}, {{"ORVANE_UTF8", "1"}}, "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
      {"neither: CP437 on the line", {}, {}, "caf\x82", "r\x82sum\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    WriteFile(door.dir + "/ONELINER.TXT", "Old Caller: caf\x82 au lait\n");
    SocketPair pair;
    WriteFile(door.dir + "/DOOR32.SYS", Edited("DOOR32.SYS", Formats()[0].remote, pair.door));
    std::vector<std::string> args = {"--dropfile", "DOOR32.SYS"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string got;
    const RunResult r = RunWhile(
        ORV_ONELINERS_BIN, door.Options(args, c.env, {pair.door}),
        [&] {
          ASSERT_TRUE(ReceiveUntil(pair, "Your line", 10000, &got)) << got;
          pair.Send(c.typed + "\r");
        },
        [&] { got += pair.Receive(20); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(got.find(c.shown + " au lait"), std::string::npos) << got;
    EXPECT_NE(got.find(c.typed), std::string::npos) << "the echo: " << got;
    if (c.shown != "caf\x82") {
      EXPECT_EQ(got.find('\x82'), std::string::npos) << "no CP437 byte on a UTF-8 line";
    }
    EXPECT_EQ(Wall(door), "Old Caller: caf\x82 au lait\nkimt: r\x82sum\x82\n");
  }
}

}  // namespace
}  // namespace orv::test
