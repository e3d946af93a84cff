// The sample board has a display file for each one the kit shows by itself,
// in a variant the kit picks for either graphics mode, and shows them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// The sample as it is, or as a node with a line (a rate set).
void BuildSample(const TempDir& dir, const std::string& clock, bool with_line = false) {
  std::string source = ReadFile(std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt");
  if (with_line) {
    const size_t at = source.find("\nBaudRate = 0\n");
    ASSERT_NE(at, std::string::npos) << "the sample board is no longer a local node";
    source.replace(at, 14, "\nBaudRate = 19200\n");
  }
  WriteFile(dir / "board.txt", source);
  RunOptions o;
  o.args = {"build", dir / "board.txt", dir / "board"};
  o.env = {{"ORVANE_CLOCK", clock}};
  const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// A board text's width on the screen: colour, clear-screen and cursor codes
// take no room.
size_t ShownWidth(const std::string& line) {
  size_t width = 0;
  for (size_t i = 0; i < line.size();) {
    if (line.compare(i, 2, "@X") == 0 && i + 4 <= line.size()) {
      i += 4;
    } else if (line.compare(i, 5, "@CLS@") == 0) {
      i += 5;
    } else if (line.compare(i, 8, "@GOTOXY:") == 0 && line.find('@', i + 1) != std::string::npos) {
      i = line.find('@', i + 1) + 1;
    } else {
      ++width;
      ++i;
    }
  }
  return width;
}

TEST(SampleDisplayFiles, EachFileTheKitShowsIsThereForBothGraphicsModes) {
  TempDir dir;
  BuildSample(dir, "2026-12-22T10:00:00");
  struct Case {
    const char* name;
    bool raw;  // shown as written, no codes expanded
  };
  for (const Case& c : {Case{"CHATSTAR", false}, Case{"CHATSTA1", false}, Case{"CHATEND", false},
                        Case{"SPLIT", false}, Case{"LOGOFF", false}, Case{"NOTIME", true}}) {
    SCOPED_TRACE(c.name);
    const std::string base = dir / ("board/" + std::string(c.name));
    // Without an extension the kit takes .ORV first, else the caller's mode.
    for (const char* mode : {"ANS", "ASC"}) {
      SCOPED_TRACE(mode);
      const std::string chosen = PathExists(base + ".ORV") ? base + ".ORV" : base + "." + mode;
      ASSERT_TRUE(PathExists(chosen));
      const std::string text = ReadFile(chosen);
      EXPECT_FALSE(text.empty());
      size_t start = 0;
      for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // A line that reached column 80 would wrap on the local screen.
        EXPECT_LE(ShownWidth(line), 79u) << line;
        for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
        if (c.raw) {
          EXPECT_EQ(line.find('@'), std::string::npos) << "a code shown as typed: " << line;
        }
      }
      EXPECT_EQ(start, text.size()) << "a last line without its end";
    }
    if (c.raw) {
      EXPECT_FALSE(PathExists(base + ".ORV")) << "its codes would reach the caller";
    }
  }
}

// The sample's caller has 90 minutes from the build: two hours later the door
// ends the call at once, and the caller reads the NOTIME file.
TEST(SampleDisplayFiles, CallerOutOfTimeReadsNotime) {
  TempDir dir;
  BuildSample(dir, "2026-12-22T10:00:00", true);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  RunOptions o;
  o.args = {"1"};
  o.cwd = dir / "board";
  o.env = {{"ORVANE", dir / "board"},
           {"ORVANE_COM1", "fd:" + std::to_string(ends[1])},
           {"ORVANE_CLOCK", "2026-12-22T12:00:00"}};
  o.keep_fds = {ends[1]};
  const RunResult r = RunProgram(ORV_LASTCALL_BIN, o);
  close(ends[1]);
  // The door has ended: what it sent waits in the socket.
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<size_t>(n));
  }
  close(ends[0]);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(
      received.find("\r\n  Your time on The Rusty Modem is up for today. Call again tomorrow!\r\n"),
      std::string::npos)
      << received;
  EXPECT_NE(r.err.find("Usertime expired"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orv::test
