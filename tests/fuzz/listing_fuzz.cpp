// The whole listing, in-process, on a board whose files are the input: the
// configuration, the drop file, the string base, the call log, the node
// statistics and the listing's settings. The door always comes to an end
// (a clean stop with an exit code), never a crash or a hang, and the cursor
// stays in the window. The board's paths are kept inside our own directory.
// When the input asks, COM1 is a socket pair whose caller sends keys and
// takes whatever the door sends, so the line and both drivers run too.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/core/system_config.h"
#include "lastcall/run_last_callers.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/line_backend.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

namespace {

using orv::fuzz::WriteBoardFile;

void SetUpProcess() {
  const std::string& dir = orv::fuzz::BoardDir();
  FUZZ_CHECK(chdir(dir.c_str()) == 0);
  setenv("ORVANE", dir.c_str(), 1);
  setenv("ORVANE_CONSOLE", "none", 1);
  unsetenv("ORVANE_SCREEN_DUMP");
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string drive = std::string("ORVANE_DRIVE_") + d;
    setenv(drive.c_str(), dir.c_str(), 1);
  }
  for (int n = 1; n <= 8; ++n) unsetenv(("ORVANE_COM" + std::to_string(n)).c_str());
  orv::ConsoleStart();
}

// The configuration of the input with every path pointing at the board.
std::string BoardConfig(std::string bytes) {
  if (bytes.size() < orv::SystemConfigRecord::kSize) return bytes;
  orv::SystemConfigRecord cfg;
  std::memcpy(cfg.Data(), bytes.data(), orv::SystemConfigRecord::kSize);
  const orv::Text dir(orv::fuzz::BoardDir());
  cfg.SetSystemPath(dir);
  cfg.SetHomePath(dir);
  cfg.SetConfAccessPath(dir);
  cfg.SetLogPath(dir);
  for (int n = 1; n <= orv::SystemConfigRecord::kLanguageCount; ++n) cfg.SetLanguagePath(n, dir);
  std::memcpy(bytes.data(), cfg.Data(), orv::SystemConfigRecord::kSize);
  return bytes;
}

std::string Padded(std::string bytes, bool pad, size_t to) {
  if (pad && bytes.size() < to) bytes.resize(to, '\0');
  return bytes;
}

// The caller's side of COM1: a few keys, then everything read until the
// door's end closes.
class Caller {
 public:
  Caller(bool telnet, bool utf8) {
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    orv::LinesSetForTests(1, orv::Line::FromFd(fds[0], telnet, utf8, true));
    fd_ = fds[1];
    const std::string keys(64, '\r');
    FUZZ_CHECK(write(fd_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()));
    reader_ = std::thread([this] {
      char buf[4096];
      while (read(fd_, buf, sizeof buf) > 0) {
      }
    });
  }
  // Called once the door's end is closed.
  ~Caller() {
    shutdown(fd_, SHUT_RDWR);
    reader_.join();
    close(fd_);
  }

 private:
  int fd_ = -1;
  std::thread reader_;
};

void CheckCursor() {
  const orv::TextScreen& s = orv::Screen();
  FUZZ_CHECK(s.CursorColumn() >= s.WindowLeft() && s.CursorColumn() <= s.WindowRight());
  FUZZ_CHECK(s.CursorRow() >= s.WindowTop() && s.CursorRow() <= s.WindowBottom());
}

}  // namespace

// The run changes directory: the corpus given on the command line must not
// depend on where it was started.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orv::fuzz::AbsoluteCorpusPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = (SetUpProcess(), true);
  (void)once;
  orv::fuzz::Input in(data, size);
  const uint8_t count = in.Byte();
  // Which of the big records are filled up with zeros to their whole size,
  // so a short input still makes a board the door runs on.
  const uint8_t whole = in.Byte();
  WriteBoardFile("CONFIG.1",
                 BoardConfig(Padded(in.Piece(), whole & 1, orv::SystemConfigRecord::kSize)));
  WriteBoardFile("ORVDOOR.1", Padded(in.Piece(), whole & 2, orv::DropFileRecord::kSize));
  WriteBoardFile("STRS1.1", Padded(in.Piece(), whole & 4, 200 * 256));
  WriteBoardFile("LASTCALL.DAT", in.Piece());
  WriteBoardFile("BBS1.DAT", in.Piece());
  WriteBoardFile("BBS2.DAT", in.Piece());
  WriteBoardFile("ORV-LIST.CFG", in.Piece());

  std::vector<std::string> args = {"lastcall", "1"};
  if (count != 0) args.push_back(std::to_string(static_cast<int>(count) - 100));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  orv::SetCommandLine(static_cast<int>(argv.size()), argv.data());

  orv::ResetKit();
  orv::ReleaseScreenSave();
  orv::Screen().SetMode(25);
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  orv::ComResetForTests();
  orv::UartReset();
  for (int p = 1; p <= orv::kLinePorts; ++p) orv::LinesSetForTests(p, nullptr);
  std::unique_ptr<Caller> caller;
  if (whole & 8) caller = std::make_unique<Caller>((whole & 16) != 0, (whole & 32) != 0);
  // When the seeds' caller came on.
  orv::ClockSetManual(orv::ClockTime{2026, 12, 22, 12, 0, 0, 0});
  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
  // Answers for every prompt a page of rows can ask for.
  orv::ConsoleInjectKeys(std::string(400, '\r'));
  orv::SetTerminateThrowsForTests(true);

  bool ended = false;
  try {
    orv::DoorStartup();
    CheckCursor();
    orv::RunLastCallers();
  } catch (const orv::TerminateSignal& stop) {
    ended = true;
    FUZZ_CHECK(stop.code >= 0 && stop.code <= 255);
  }
  FUZZ_CHECK(ended);
  CheckCursor();
  // For looking at what one input does: ORV_FUZZ_SHOW=1 listing_fuzz FILE.
  if (std::getenv("ORV_FUZZ_SHOW") != nullptr) {
    for (int row = 1; row <= orv::Screen().Rows(); ++row) {
      std::fprintf(stderr, "|%s|\n", orv::Screen().RowText(row).Str().c_str());
    }
  }

  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
  orv::ClockReset();
  orv::UartClose();
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  caller.reset();
  orv::UartReset();
  orv::ComResetForTests();
  orv::ReleaseScreenSave();
  orv::ResetKit();
  return 0;
}
