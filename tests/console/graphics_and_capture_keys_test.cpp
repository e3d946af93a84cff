// Alt-A reads the graphics mode as every other place does (in capitals), and
// Alt-Q stops when the capture file cannot be closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/console/console_fixture.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

constexpr uint8_t kAltA = 30, kAltQ = 16;

std::string Ext(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

class GraphicsAndCaptureKeys : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Config().SetLogPath(Text(dir_.Path()));
    DoorWindow();
  }
  TempDir dir_;
};

TEST_F(GraphicsAndCaptureKeys, AltATakesTheModeInCapitals) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"ANS", "ASC"}, {"ans", "ASC"}, {"AnS", "ASC"}, {"ASC", "ANS"}, {"asc", "ANS"}, {"", "ANS"},
  };
  for (const Case& c : cases) {
    Drop().SetGraphicsMode(c.before);
    ConsoleInjectKeys(Ext(kAltA) + "k");
    EXPECT_EQ(GetKey(), 'k');
    EXPECT_EQ(Drop().GraphicsMode(), c.after) << c.before;
  }
}

// The descriptor the kit holds for `path`, found through /proc.
int DescriptorOf(const std::string& path) {
  const std::string wanted = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == wanted)
      return std::stoi(entry.path().filename().string());
  }
  return -1;
}

TEST_F(GraphicsAndCaptureKeys, AltQStopsWhenTheCaptureFileCannotBeClosed) {
  ConsoleInjectKeys(Ext(kAltQ) + "k");
  EXPECT_EQ(GetKey(), 'k');
  ASSERT_TRUE(Drop().CaptureOn());
  DoorWriteRaw("kept");
  // The file's descriptor goes bad behind the kit's back: its close fails.
  const int fd = DescriptorOf(dir_ / "ORVCAP.3");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::close(fd), 0);
  ConsoleInjectKeys(Ext(kAltQ) + "k");
  int code = 0;
  try {
    GetKey();
  } catch (const TerminateSignal& stop) {
    code = stop.code;
  }
  EXPECT_NE(code, 0);
  bool reported = false;
  for (int row = 1; row <= Screen().Rows(); ++row) {
    if (Screen().RowText(row).View().find("Runtime error") != std::string_view::npos)
      reported = true;
  }
  EXPECT_TRUE(reported);
  EXPECT_EQ(ReadFile(dir_ / "ORVCAP.3"), "kept");
}

}  // namespace
}  // namespace orv::test
