// Each board style's door entry as docs/boards.md writes it, run through the
// real doors with the board's own facts: the drop file it writes, the way it
// hands over the caller, the environment it gives. The commands come from
// the doc, so the doc cannot drift from what runs.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "lastcall/caller_records.h"
#include "orvane/util/cp437.h"
#include "tests/e2e_dropfiles/board_entries.h"
#include "tests/e2e_dropfiles/dropfile_fixture.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/oneliners_wall.h"

namespace orv::test {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The drop files as the boards write them. `fd` is the socket handed over,
// -1 when there is none.
std::string Door32Socket(int fd, int node) {
  return Lines({"2", std::to_string(fd), "38400", "Lakeside BBS 2.1", "42", "Kim Tran", "kimt",
                "20", "45", "1", std::to_string(node)});
}

std::string Door32NoSocket(int, int node) {
  return NoSocketDoor32(node);
}

std::string ChainTxt(int, int) {
  return orv::test::ChainTxt("1", "38400", "1");
}

// Written alike on every node: nothing in it says which.
std::string DorInfo(int, int) {
  return Lines({"LAKESIDE BBS", "MARLA", "KEYNES", "COM1", "38400 BAUD,N,8,1", "0", "KIM", "TRAN",
                "ST. PAUL, MN", "1", "20", "35", "-1"});
}

// An hour from now, as the format writes its deadline.
std::string DeadlineInAnHour() {
  const std::time_t t = std::time(nullptr) + 3600;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string BbsDev(const std::string& comm, int fd, int node, const std::string& alias,
                   const std::string& charset) {
  return Lines({"1.0", comm, comm == "socket" ? std::to_string(fd) : "", alias,
                "7c9e6679-7425-40de-944b-e07fc1f90ae7", "80", "25", "Y", "N", "1.332",
                DeadlineInAnHour(), charset, "en-US", "Example Software 1.0", "Lakeside BBS",
                "Marla Keynes", "90", std::to_string(node), "N"});
}

// How a caller's name reaches the caller.
std::string OnTheLine(const std::string& cp437, bool utf8) {
  if (!utf8) return cp437;
  std::string out;
  for (char c : cp437) AppendCp437AsUtf8(static_cast<uint8_t>(c), &out);
  return out;
}

// One board's facts behind a row of the table: the file the row's command
// names, and whether the row names the line (else the file does).
struct RowFixture {
  const char* what;
  const char* file;
  bool line_named;
  HandOver hand;
  int node;
  std::function<std::string(int fd, int node)> text;
  std::string name;  // as the kit holds it (CP437)
  bool telnet;
  bool utf8;
};

const std::vector<RowFixture>& RowFixtures() {
  static const std::vector<RowFixture> fixtures = {
      {"DOOR32.SYS with the caller's socket", "DOOR32.SYS", false, HandOver::kSocket, 2,
       Door32Socket, "kimt", true, false},
      {"DOOR32.SYS with -1, the caller on a pty", "DOOR32.SYS", true, HandOver::kPty, 2,
       Door32NoSocket, "kimt", false, false},
      {"CHAIN.TXT of 30 lines on a pty", "CHAIN.TXT", true, HandOver::kPty, 2, ChainTxt, "kimt",
       false, false},
      {"DORINFO1.DEF on node 3", "DORINFO1.DEF", true, HandOver::kPty, 3, DorInfo, "KIM TRAN",
       false, false},
      {"BBSDEV.DRP stdio, UTF-8", "BBSDEV.DRP", false, HandOver::kPty, 2,
       [](int fd, int node) { return BbsDev("stdio", fd, node, "Zo\xC3\xAB Quist", "UTF-8"); },
       "Zo\x89 Quist", false, true},
      {"BBSDEV.DRP socket, UTF-8", "BBSDEV.DRP", false, HandOver::kSocket, 4,
       [](int fd, int node) { return BbsDev("socket", fd, node, "Zo\xC3\xAB Quist", "UTF-8"); },
       "Zo\x89 Quist", true, true},
      {"BBSDEV.DRP socket, IBM437", "BBSDEV.DRP", false, HandOver::kSocket, 2,
       [](int fd, int node) { return BbsDev("socket", fd, node, "Zed Quist", "IBM437"); },
       "Zed Quist", true, false},
  };
  return fixtures;
}

// A CP437 letter the door's own files hold (0x82, e acute), to see which
// character set reaches the caller.
const std::string kProbe = "Caf\x82";

// A door and what a caller does in it.
struct DoorCase {
  const char* what;
  std::string program;
  bool lastcall;
  bool oneliners;
};

std::vector<DoorCase> Doors() {
  return {{"lastcall", ORV_LASTCALL_BIN, true, false},
          {"hello_door", ORV_HELLO_DOOR_BIN, false, false},
          {"oneliners", ORV_ONELINERS_BIN, false, true}};
}

std::vector<Step> StepsOf(const DoorCase& door, bool utf8) {
  if (door.oneliners) return {{"Your line", OnTheLine(kProbe, utf8) + " wall\r"}};
  return {{"Press any key", " "}};
}

// The door's directory as a sysop leaves it: one earlier call, the HELLO
// display file, the wall; each holds the probe.
void MakeDoorDir(const std::string& dir) {
  std::filesystem::create_directories(dir);
  LastCallerRecord call;
  call.SetNode(1);
  call.SetUserName(Text("Old Caller"));
  call.SetLocation(Text(kProbe + " Town"));
  call.SetLoginTime(Text("09:36"));
  call.SetLogoutTime(Text("09:50"));
  call.SetBaudText(Text("9600"));
  call.SetOnlineSeconds(840);
  WriteFile(dir + "/LASTCALL.DAT",
            std::string(reinterpret_cast<const char*>(call.Data()), LastCallerRecord::kSize));
  WriteFile(dir + "/HELLO.ORV", "@X0A" + kProbe + " sign@X07\r\n");
  WriteFile(dir + "/ONELINER.TXT", "Old Caller: " + kProbe + " au lait\n");
}

std::vector<LastCallerRecord> CallLog(const std::string& dir) {
  const std::string bytes = ReadFile(dir + "/LASTCALL.DAT");
  std::vector<LastCallerRecord> calls(bytes.size() / LastCallerRecord::kSize);
  for (size_t i = 0; i < calls.size(); ++i) {
    std::memcpy(calls[i].Data(), bytes.data() + i * LastCallerRecord::kSize,
                LastCallerRecord::kSize);
  }
  return calls;
}

int NodeCalls(const std::string& dir, int node) {
  const std::string path = dir + "/BBS" + std::to_string(node) + ".DAT";
  if (!PathExists(path)) return -1;
  const std::string bytes = ReadFile(path);
  if (bytes.size() != static_cast<size_t>(NodeStatsRecord::kSize)) return -1;
  NodeStatsRecord r;
  std::memcpy(r.Data(), bytes.data(), bytes.size());
  return r.Calls();
}

bool Shows(const VtermView& view, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (view.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// What every run must leave: exit 0, the caller's screen with the door's
// text and none of the sysop's, the probe in the line's character set, and
// what the door writes written.
void CheckRun(const DoorCase& door, const DoorSeen& seen, const std::string& dir,
              const std::string& name, int node, bool telnet, bool utf8) {
  ASSERT_TRUE(seen.connected) << "the door never reached the caller: " << seen.err
                              << ReadFile(dir + "/LOG" + std::to_string(node) + ".TXT");
  EXPECT_EQ(seen.exit_code, 0) << seen.caller << seen.err;
  EXPECT_EQ(seen.caller.rfind("\xFF\xFB\x01", 0) == 0, telnet) << "telnet only where it is";
  VtermView view(25, 80);
  view.Feed(WithoutTelnet(seen.caller));
  std::string rows;
  for (int row = 1; row <= 25; ++row) rows += view.RowText(row) + "\n";
  for (const char* sysops : {"User:", "Heap memory:", "Closing Comport"}) {
    EXPECT_FALSE(Shows(view, sysops)) << sysops << " on the caller's screen:\n" << rows;
  }
  EXPECT_TRUE(Shows(view, name)) << rows;
  const std::string line_name = OnTheLine(name, utf8);
  EXPECT_NE(seen.caller.find(line_name), std::string::npos) << seen.caller;
  EXPECT_NE(seen.caller.find(OnTheLine(kProbe, utf8)), std::string::npos) << seen.caller;
  if (utf8) {
    EXPECT_TRUE(IsUtf8(WithoutTelnet(seen.caller))) << "a CP437 byte on UTF-8: " << seen.caller;
  }
  if (door.lastcall) {
    const std::vector<LastCallerRecord> calls = CallLog(dir);
    ASSERT_EQ(calls.size(), 2u) << "the caller recorded after the earlier call";
    EXPECT_EQ(calls[1].UserName(), Text(name));
    EXPECT_EQ(calls[1].Node(), node);
    EXPECT_EQ(NodeCalls(dir, node), 1);
    EXPECT_NE(seen.caller.find("Old Caller"), std::string::npos) << "the earlier call listed";
  } else {
    EXPECT_EQ(CallLog(dir).size(), 1u) << "only lastcall keeps the call log";
  }
  if (door.oneliners) {
    const std::string wall = OnelinersWall(dir);
    EXPECT_EQ(wall, "Old Caller: " + kProbe + " au lait\n" + name + ": " + kProbe + " wall\n");
  }
  if (!door.oneliners && !door.lastcall) {
    EXPECT_TRUE(Shows(view, "Hello, " + name)) << rows;
  }
}

// The socket pair a board hands over: the door's end at a number of its own.
struct HandedSocket {
  int door = -1;
  int caller = -1;
  HandedSocket() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~HandedSocket() {
    if (caller >= 0) close(caller);
  }
};

// The facts behind a row: the file its command names (in any case, as the
// door reads it) and whether it names the line.
bool Fits(const RowFixture& f, const std::vector<std::string>& command, std::string* file_path) {
  bool line_named = false;
  for (size_t i = 0; i + 1 < command.size(); ++i) {
    if (command[i] == "-D" || command[i] == "--dropfile") *file_path = command[i + 1];
    if (command[i] == "--line") line_named = true;
  }
  std::string file = file_path->substr(file_path->rfind('/') + 1);
  for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return file == f.file && line_named == f.line_named;
}

TEST(BoardStyles, EveryRowOfTheTableRunsAsWritten) {
  const std::vector<StyleRow> rows = StyleRows(BoardsDoc());
  ASSERT_GE(rows.size(), 5u) << "the table of board styles in docs/boards.md";
  std::set<const RowFixture*> used;
  for (const StyleRow& row : rows) {
    std::string file_path;
    std::vector<const RowFixture*> fixtures;
    for (const RowFixture& f : RowFixtures()) {
      if (Fits(f, row.command, &file_path)) fixtures.push_back(&f);
    }
    ASSERT_FALSE(fixtures.empty()) << row.style << ": a command no board's facts stand behind";
    ASSERT_EQ(row.command.at(0), "lastcall") << row.style;
    ASSERT_EQ(file_path.rfind("/bbs/node1/", 0), 0u) << row.style << ": the node's directory";
    for (const RowFixture* fixture : fixtures) {
      const RowFixture& f = *fixture;
      used.insert(fixture);
      for (const DoorCase& door : Doors()) {
        SCOPED_TRACE(row.style + ", " + f.what + ", " + door.what);
        TempDir root;
        const std::string dir = root / "door";
        const std::string node_dir = root / ("node" + std::to_string(f.node));
        MakeDoorDir(dir);
        std::filesystem::create_directories(node_dir);
        HandedSocket socket;
        const std::string file = file_path.substr(file_path.rfind('/') + 1);
        WriteFile(node_dir + "/" + file, f.text(socket.door, f.node));
        // The board's marks: the node's directory, the node's number.
        DoorLaunch launch;
        launch.program = door.program;
        bool node_placed = false;
        for (size_t i = 1; i < row.command.size(); ++i) {
          std::string word = Expanded(row.command[i], {{"/bbs/node1", node_dir}});
          if (word == "1" && !node_placed) {
            word = std::to_string(f.node);
            node_placed = true;
          }
          launch.args.push_back(word);
        }
        // A board's own environment; the door needs nothing of it.
        launch.env = {"PATH=/usr/bin:/bin", "HOME=" + root.Path(), "TERM=xterm", "TZ=UTC"};
        launch.cwd = dir;
        launch.hand = f.hand;
        if (f.hand == HandOver::kSocket) {
          launch.door_fd = socket.door;
          launch.caller_fd = socket.caller;
        } else {
          close(socket.door);
        }
        const DoorSeen seen = RunAsBoard(launch, StepsOf(door, f.utf8));
        CheckRun(door, seen, dir, f.name, f.node, f.telnet, f.utf8);
      }
    }
  }
  EXPECT_EQ(used.size(), RowFixtures().size()) << "a board's facts with no row of the table";
}

// The node given where the file names none or every node alike; a count
// alone would be the node.
TEST(BoardStyles, ACountAloneIsTakenAsTheNode) {
  TempDir root;
  const std::string dir = root / "door";
  MakeDoorDir(dir);
  HandedSocket socket;
  WriteFile(dir + "/DOOR32.SYS", Door32Socket(socket.door, 1));
  DoorLaunch launch;
  launch.program = ORV_LASTCALL_BIN;
  launch.args = {"-D", "DOOR32.SYS", "10"};
  launch.env = {"PATH=/usr/bin:/bin"};
  launch.cwd = dir;
  launch.hand = HandOver::kSocket;
  launch.door_fd = socket.door;
  launch.caller_fd = socket.caller;
  const DoorSeen seen = RunAsBoard(launch, {});
  EXPECT_EQ(seen.exit_code, 1);
  EXPECT_EQ(seen.err, "DOOR32.SYS: line 11: node 1, while the command line names node 10\n");
  EXPECT_EQ(seen.caller, "");
}

// The drop file a menu entry's board writes: DOOR32.SYS in its node's
// directory, lower case, with no socket.
TEST(BoardStyles, EveryMenuEntryRunsAsWritten) {
  const std::vector<MenuEntry> entries = MenuEntries(BoardsDoc());
  ASSERT_GE(entries.size(), 2u) << "the door entries of docs/boards.md";
  std::set<std::string> kinds;
  for (const MenuEntry& entry : entries) {
    ASSERT_EQ(EntryProblem(entry), "");
    kinds.insert(entry.fields.at("io"));
    const bool utf8 = entry.fields.count("encoding") && entry.fields.at("encoding") == "utf8";
    for (const DoorCase& door : Doors()) {
      SCOPED_TRACE(entry.name + ", " + door.what);
      TempDir root;
      const std::string dir = root / "door";
      MakeDoorDir(dir);
      const std::string node_dir = root / "drop/node2";
      std::filesystem::create_directories(node_dir);
      WriteFile(node_dir + "/door32.sys", NoSocketDoor32(2));
      BoardPort port;
      ASSERT_GT(port.port, 0);
      const DoorLaunch launch =
          EntryLaunch(entry, door.program, dir, node_dir + "/door32.sys", port,
                      {"PATH=/usr/bin:/bin", "HOME=" + root.Path(), "TERM=xterm", "TZ=UTC"});
      const DoorSeen seen = RunAsBoard(launch, StepsOf(door, utf8));
      CheckRun(door, seen, dir, "kimt", 2, false, utf8);
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"stdio", "socket"}));
}

// A start that fails under an entry on the door's standard streams: the
// caller's screen gets the reason's line alone, nothing of the sysop's
// screen, and the door's directory keeps it in the node log.
TEST(BoardStyles, AFailedStartShowsTheCallerOnlyTheReason) {
  struct Case {
    const char* what;
    std::string text;    // the drop file, empty: none written
    const char* reason;  // after the file's path
  };
  const Case cases[] = {
      {"no drop file", "", "No such file or directory"},
      {"the minutes", WithLine(NoSocketDoor32(2), 9, "lots"), "line 9: the minutes"},
      {"another node", WithLine(NoSocketDoor32(2), 11, "300"), "line 11: the node"},
  };
  for (const MenuEntry& entry : MenuEntries(BoardsDoc())) {
    if (entry.fields.count("io") == 0 || entry.fields.at("io") != "stdio") continue;
    for (const Case& c : cases) {
      for (const DoorCase& door : Doors()) {
        SCOPED_TRACE(entry.name + ", " + c.what + ", " + door.what);
        TempDir root;
        const std::string dir = root / "door";
        MakeDoorDir(dir);
        const std::string drop = root / "node2";
        std::filesystem::create_directories(drop);
        if (!c.text.empty()) WriteFile(drop + "/door32.sys", c.text);
        BoardPort port;
        const DoorSeen seen = RunAsBoard(
            EntryLaunch(entry, door.program, dir, drop + "/door32.sys", port,
                        {"PATH=/usr/bin:/bin", "HOME=" + root.Path(), "TERM=xterm", "TZ=UTC"}),
            {});
        EXPECT_EQ(seen.exit_code, 1);
        EXPECT_EQ(seen.caller.find('\x1b'), std::string::npos) << "the sysop's screen drawn";
        const std::string reason = drop + "/door32.sys: " + c.reason;
        EXPECT_EQ(seen.caller.find(reason), 0u) << seen.caller;
        EXPECT_EQ(seen.caller.find('\n'), seen.caller.size() - 1) << "one line: " << seen.caller;
        std::string logs;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
          const std::string name = e.path().filename();
          if (name.rfind("LOG", 0) == 0) logs += ReadFile(e.path());
        }
        EXPECT_NE(logs.find(reason), std::string::npos) << logs;
        EXPECT_EQ(CallLog(dir).size(), 1u) << "no call recorded";
      }
    }
  }
}

}  // namespace
}  // namespace orv::test
