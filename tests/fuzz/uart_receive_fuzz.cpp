// The UART receive path on any bytes from the caller's side of a socket
// pair: every byte but XON and XOFF reaches the receive ring once and in
// order, and transmission is paused exactly when the last byte was XOFF.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kXon = 0x11, kXoff = 0x13;

// Reads the ring until `want` bytes came or a generous bound passed.
std::string Receive(size_t want) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < want && std::chrono::steady_clock::now() < end) {
    if (orv::UartCharReady()) {
      got.push_back(orv::UartReadChar());
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The ring holds 8192: beyond that the driver drops, as the PC would.
  if (size > 4096) return 0;
  int fds[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  for (int p = 1; p <= orv::kLinePorts; ++p) orv::LinesSetForTests(p, nullptr);
  orv::LinesSetForTests(1, orv::Line::FromFd(fds[0], false, false, true));
  orv::UartReset();
  FUZZ_CHECK(orv::UartOpen(1, 9600, 0, 0, 0, 8, 'N', 1));

  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Unless the input ends in XOFF, a closing data byte shows when all of it
  // was taken.
  const bool ends_paused = !bytes.empty() && bytes.back() == kXoff;
  if (!ends_paused) bytes.push_back('Z');
  std::string expected;
  for (char c : bytes) {
    if (c != kXon && c != kXoff) expected.push_back(c);
  }
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(fds[1], bytes.data() + sent, bytes.size() - sent);
    FUZZ_CHECK(n > 0);
    sent += static_cast<size_t>(n);
  }
  const std::string got = Receive(expected.size());
  FUZZ_CHECK(got == expected);
  if (ends_paused) {
    // The flow bytes after the last data byte are taken meanwhile: wait for
    // the pause to hold for a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      const auto now = std::chrono::steady_clock::now();
      if (!orv::TransmitPaused) since = now;
      if (now - since > std::chrono::milliseconds(20)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  FUZZ_CHECK(orv::TransmitPaused == ends_paused);
  FUZZ_CHECK(!orv::UartCharReady());

  orv::UartClose();
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  orv::UartReset();
  close(fds[1]);
  return 0;
}
