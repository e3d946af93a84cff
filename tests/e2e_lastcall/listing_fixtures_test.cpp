// The whole listing, byte for byte: what the caller receives, the capture
// file and the final local screen, against copies recorded from the door in
// fixtures/. The sysop answers each "more" prompt on the console, Alt-A
// there switching the caller's ANSI off or on in the middle of the rows.
//
// After a change meant to alter the output, record again with
// ORV_RECORD_LISTING_FIXTURES=1 (the recording run skips its checks) and
// read the difference in the fixtures before committing them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lastcall/caller_records.h"
#include "tests/support/first_difference.h"
#include "tests/support/board.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

constexpr const char* kMore = "More [Y/n/ns]?";
constexpr const char* kPressKey = "Press any key to continue";
const std::string kAltA =
    "\x1b"
    "a";

struct Outcome {
  RunResult run;
  std::string caller;
  std::string capture;
  std::string screen;
};

int Occurrences(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Runs the door with a caller on a socket pair and the sysop on a pty. Each
// "more" prompt that reaches the caller gets the next of `more_keys` on the
// console (Enter once they run out), the last prompt a key.
Outcome RunListing(const TestBoard& board, const std::vector<std::string>& more_keys) {
  Outcome out;
  int line[2];
  PtyPair pty;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) return out;
  if (!OpenPtyPair(25, 80, &pty)) {
    close(line[0]);
    close(line[1]);
    return out;
  }
  const int caller = line[0];
  const int door_end = line[1];
  board.Write();
  std::remove(board.Path("ORVCAP.1").c_str());

  std::atomic<bool> done{false};
  std::thread door([&] {
    out.run = board.Run({"1", "12"},
                        {{"ORVANE_CONSOLE", pty.slave_path},
                         {"ORVANE_SCREEN_ROWS", "25"},
                         // The measured heap differs between builds and runs.
                         {"ORVANE_STATUS_HEAP", "118"},
                         {"ORVANE_COM1", "fd:" + std::to_string(door_end)}},
                        "", {door_end});
    done = true;
  });
  size_t typed = 0;
  bool key_pressed = false;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{caller, POLLIN, 0}, {pty.master, POLLIN, 0}};
    const bool ended = done;
    if (poll(fds, 2, 20) > 0) {
      if (fds[0].revents & POLLIN) {
        const ssize_t n = read(caller, buffer, sizeof buffer);
        if (n > 0) out.caller.append(buffer, static_cast<size_t>(n));
      }
      if (fds[1].revents & POLLIN) (void)!read(pty.master, buffer, sizeof buffer);
    }
    const size_t mores = static_cast<size_t>(Occurrences(out.caller, kMore));
    for (; typed < mores; ++typed) {
      const std::string keys = typed < more_keys.size() ? more_keys[typed] : "\r";
      (void)!write(pty.master, keys.data(), keys.size());
    }
    if (!key_pressed && out.caller.find(kPressKey) != std::string::npos) {
      (void)!write(pty.master, "x", 1);
      key_pressed = true;
    }
    // One more pass after the end takes what the door sent last.
    if (ended) {
      pollfd last{caller, POLLIN, 0};
      while (poll(&last, 1, 0) > 0 && (last.revents & POLLIN)) {
        const ssize_t n = read(caller, buffer, sizeof buffer);
        if (n <= 0) break;
        out.caller.append(buffer, static_cast<size_t>(n));
      }
      break;
    }
  }
  door.join();
  close(caller);
  close(door_end);
  close(pty.master);
  close(pty.slave);
  out.capture = ReadFile(board.Path("ORVCAP.1"));
  out.screen = ReadFile(board.ScreenDumpPath());
  return out;
}

LastCallerRecord Call(const char* name, const char* location, const char* baud, uint8_t node) {
  LastCallerRecord r;
  r.SetNode(node);
  r.SetUserName(Text(name));
  r.SetLocation(Text(location));
  r.SetLoginTime("10:00:00");
  r.SetLogoutTime("10:30");
  r.SetBaudText(Text(baud));
  r.SetOnlineSeconds(1800);
  return r;
}

// Twelve calls with every column's forms: stars, each action letter, long
// and negative lengths, kilobytes and megabytes, names with codes and
// control characters a caller typed.
void WriteCallLog(const TestBoard& board) {
  std::vector<LastCallerRecord> calls;
  calls.push_back(Call("Night Owl", "Hometown", "9600", 1));
  calls.back().SetStarValue(1);
  calls.back().SetReadMsgs(true);
  calls.back().SetUploadBytes(123456789);
  calls.back().SetDownloadBytes(9999999);
  calls.push_back(Call("Sysop", "Console", "0", 12));
  calls.back().SetFlagW(true);
  calls.back().SetFlagH(true);
  calls.push_back(Call("Code @X1F Writer", "@CLS@ Town", "14400", 3));
  calls.back().SetChatSysop(true);
  calls.back().SetUploaded(true);
  calls.back().SetUploadCount(2);
  calls.push_back(Call("Bell\x07Ringer", "Esc\x1b[31mape", "2400", 2));
  calls.back().SetWantedChat(true);
  calls.back().SetDownloaded(true);
  calls.back().SetLostCarrier(true);
  calls.push_back(Call("Late Caller", "Midnight", "115200", 4));
  calls.back().SetLoginTime("23:50:00");
  calls.back().SetLogoutTime("00:10");
  calls.back().SetOnlineSeconds(-1);
  calls.back().SetUploaded(true);
  calls.back().SetDownloaded(true);
  calls.back().SetDownloadCount(3);
  calls.push_back(Call("Hidden One", "Nowhere", "9600", 1));
  calls.back().SetUnlisted(true);
  for (int i = 1; i <= 8; ++i) {
    calls.push_back(Call(("Regular " + std::to_string(i)).c_str(), "Somewhere: A:B", "28800",
                         static_cast<uint8_t>(i)));
    calls.back().SetStarValue(i % 3 == 0 ? 1 : 0);
    calls.back().SetOnlineSeconds(i * 977);
    calls.back().SetDownloadBytes(i * 1234567);
  }
  for (const LastCallerRecord& r : calls) board.AppendRecord("LASTCALL.DAT", r);

  NodeStatsRecord stats;
  stats.SetCalls(1234);
  stats.SetCallsYesterday(56);
  stats.SetUploads(78);
  stats.SetDownloads(910);
  stats.SetUploadBytes(45678901);
  stats.SetDownloadBytes(876543);
  stats.SetOnlineSeconds(360000);
  stats.SetRecordCalls(99);
  stats.SetRecordUploadBytes(12345);
  stats.SetRecordDownloadBytes(99999999);
  stats.SetRecordOnlineSeconds(7200);
  board.AppendRecord("BBS1.DAT", stats);
}

struct FixtureCase {
  const char* name;
  const char* graphics;  // the drop file's mode at the start
  uint8_t comm_type;     // 1 FOSSIL, 2 UART
  // ORV-LIST.CFG; page pause comes from a colour that turns it on.
  const char* list_config;
  std::vector<std::string> more_keys;  // the sysop's answers to the "more" prompts
};

const FixtureCase kCases[] = {
    {"ansi_defaults",
     "ANS",
     1,
     "; page pause from the separator line on\r\nCOLOR12 = @PAUSEON@@X01\r\n",
     {kAltA + "\r", kAltA + "\r", "\r", kAltA + "\r"}},
    {"plain_defaults",
     "asc",
     1,
     "COLOR12 = @PAUSEON@@X01\r\n",
     {kAltA + "\r", kAltA + "\r", "\r", kAltA + "\r"}},
    {"ansi_bright_uart",
     "ans",
     2,
     "COLOR1 = @X1E\r\nCOLOR2 = @x4f\r\nCOLOR6 = @X8C\r\nCOLOR7 = @X07@X0A\r\n"
     "COLOR8 = @Xz9\r\nCOLOR9 = @XFF\r\nCOLOR10 = @XCb\r\nCOLOR12 = @PAUSEON@@X09\r\n"
     "COLOR15 = @X0E@X1E@X2E\r\n",
     {"\r", kAltA + "\r", kAltA + "\r"}},
    {"ansi_other_codes",
     "ANS",
     1,
     "COLOR3 = @X0\r\nCOLOR4 = @USERNAME@\r\nCOLOR5 = >>\r\nCOLOR8 = @X03:A\r\n"
     "COLOR9 = @X0E@\r\nCOLOR10 = @PAUSEON@@X1F\r\nCOLOR13 = @X0B:B5@\r\n"
     "COLOR14 = @X0C@CLS@\r\n",
     {kAltA + "\r", kAltA + "\r", kAltA + "\r", kAltA + "\r"}},
    // Sequences the colours leave open, carried into the texts after them.
    {"ansi_open_sequences",
     "ANS",
     1,
     "COLOR1 = \x1b[\r\nCOLOR7 = @X07\x1b[1;\r\nCOLOR8 = \x1b[3\r\n"
     "COLOR12 = @PAUSEON@@X01\r\n",
     {"\r", kAltA + "\r", kAltA + "\r"}},
};

std::string FixturePath(const char* name, const char* kind) {
  return std::string(ORV_SOURCE_DIR) + "/tests/e2e_lastcall/fixtures/" + name + "." + kind;
}

TEST(ListingFixtures, CallerCaptureAndScreenAsRecorded) {
  const bool record = std::getenv("ORV_RECORD_LISTING_FIXTURES") != nullptr;
  for (const FixtureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    board.config.SetBaudRate(38400);
    board.config.SetPortNumber(1);
    board.config.SetCommType(c.comm_type);
    board.drop.SetLocalSession(false);
    board.drop.SetGraphicsMode(Text(c.graphics));
    board.drop.SetCaptureOn(true);
    board.drop.SetPageLength(5);
    WriteCallLog(board);
    board.WriteText("ORV-LIST.CFG", c.list_config);

    const Outcome got = RunListing(board, c.more_keys);
    ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
    ASSERT_FALSE(got.caller.empty());
    ASSERT_FALSE(got.screen.empty());
    const struct {
      const char* kind;
      const std::string& bytes;
    } parts[] = {{"caller", got.caller}, {"capture", got.capture}, {"screen", got.screen}};
    for (const auto& part : parts) {
      RecordOrExpectFixture(FixturePath(c.name, part.kind), part.kind, part.bytes, record);
    }
  }
  if (record) GTEST_SKIP() << "fixtures recorded in tests/e2e_lastcall/fixtures/";
}

}  // namespace
}  // namespace orv::test
