// Door::PrintLn and Print with arguments, byte for byte: what the caller
// receives, the capture file and the final local screen of the test door's
// "lines", against copies recorded from the door in fixtures/.
//
// After a change meant to alter the output, record again with
// ORV_RECORD_PRINT_FIXTURES=1 (the recording run skips its checks) and read
// the difference in the fixtures before committing them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/first_difference.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

struct Outcome {
  RunResult run;
  std::string caller;
  std::string capture;
  std::string screen;
  std::string model;  // the door's model of the caller's screen, where it wrote one
};

// Runs the test door's `mode` with a caller on a socket pair who reads
// everything; `line_options` are added to the line's setting.
Outcome RunLines(const TestBoard& board, const char* mode, const char* line_options) {
  Outcome out;
  int line[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) return out;
  const int caller = line[0];
  const int door_end = line[1];
  board.Write();
  std::remove(board.Path("ORVCAP.1").c_str());
  std::remove(board.ScreenDumpPath().c_str());
  std::remove(board.Path("MODEL.DMP").c_str());
  RunOptions options;
  options.args = {"1"};
  options.env = board.Env();
  options.env["ORV_TEST_OUTPUT"] = mode;
  // The measured heap differs between builds and runs.
  options.env["ORVANE_STATUS_HEAP"] = "118";
  options.env["ORVANE_COM1"] = "fd:" + std::to_string(door_end) + line_options;
  options.cwd = board.dir.Path();
  options.keep_fds = {door_end};
  std::atomic<bool> done{false};
  std::thread door([&] {
    out.run = RunProgram(ORV_API_OUTPUT_DOOR, options);
    done = true;
  });
  char buffer[4096];
  for (;;) {
    const bool ended = done;
    pollfd p{caller, POLLIN, 0};
    while (poll(&p, 1, ended ? 0 : 20) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(caller, buffer, sizeof buffer);
      if (n <= 0) break;
      out.caller.append(buffer, static_cast<size_t>(n));
    }
    if (ended) break;
  }
  door.join();
  close(caller);
  close(door_end);
  out.capture = ReadFile(board.Path("ORVCAP.1"));
  out.screen = ReadFile(board.ScreenDumpPath());
  out.model = ReadFile(board.Path("MODEL.DMP"));
  return out;
}

std::string FixturePath(const char* name, const char* kind) {
  return std::string(ORV_SOURCE_DIR) + "/tests/api/fixtures/" + name + "." + kind;
}

TEST(PrintFixtures, CallerCaptureAndScreenAsRecorded) {
  const bool record = std::getenv("ORV_RECORD_PRINT_FIXTURES") != nullptr;
  const struct {
    const char* name;
    const char* graphics;
    uint8_t comm_type;  // 1 FOSSIL, 2 UART
    const char* mode = "lines";
    const char* line = "";
    bool local = false;
    bool capture = true;
  } cases[] = {
      {"print_ansi_fossil", "ANS", 1},
      {"print_plain_fossil", "ASC", 1},
      {"print_ansi_uart", "ans", 2},
      {"print_ansi_utf8_fossil", "ANS", 1, "lines", ",utf8"},
      {"print_fields_ansi_fossil", "ANS", 1, "fields"},
      {"print_fields_plain_fossil", "ASC", 1, "fields"},
      {"print_fields_ansi_uart", "ANS", 2, "fields"},
      {"print_fields_utf8_fossil", "ANS", 1, "fields", ",utf8"},
      {"print_fields_local", "ANS", 1, "fields", "", true},
      {"print_fields_no_capture", "ANS", 1, "fields", "", false, false},
      {"print_fields_no_capture_uart", "ANS", 2, "fields", "", false, false},
      {"print_fields_no_capture_local", "ANS", 1, "fields", "", true, false},
      {"print_no_capture", "ANS", 1, "lines", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    board.config.SetBaudRate(38400);
    board.config.SetPortNumber(1);
    board.config.SetCommType(c.comm_type);
    board.drop.SetLocalSession(c.local);
    board.drop.SetGraphicsMode(Text(c.graphics));
    board.drop.SetCaptureOn(c.capture);
    board.drop.SetUserName("Ada Byron");

    const Outcome got = RunLines(board, c.mode, c.line);
    ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
    // A local session's caller is the sysop: nothing goes on the line.
    ASSERT_EQ(got.caller.empty(), c.local);
    ASSERT_EQ(got.capture.empty(), !c.capture);
    ASSERT_FALSE(got.screen.empty());
    const bool modelled = std::string(c.mode) == "fields";
    ASSERT_EQ(got.model.empty(), !modelled);
    const struct {
      const char* kind;
      const std::string& bytes;
    } parts[] = {{"caller", got.caller},
                 {"capture", got.capture},
                 {"screen", got.screen},
                 {"model", got.model}};
    for (const auto& part : parts) {
      if (part.bytes.empty() && (part.kind == std::string("model") || c.local)) continue;
      if (!c.capture && part.kind == std::string("capture")) continue;
      RecordOrExpectFixture(FixturePath(c.name, part.kind), part.kind, part.bytes, record);
    }
  }
  if (record) GTEST_SKIP() << "fixtures recorded in tests/api/fixtures/";
}

}  // namespace
}  // namespace orv::test
