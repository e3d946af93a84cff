// Bytes per second of a large text to a socket peer: through the FOSSIL
// service, through the UART driver and its emulated UART, and as one raw write.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "orvane/doorkit/comm/fossil_driver.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;

// A peer that reads everything until the door's side closes.
struct Peer {
  // The benchmarks write to `door` and close it themselves; the destructor closes only `caller`,
  // which the reader thread drains.
  int door = -1, caller = -1;
  // Atomic because the reader thread adds to it while the benchmark thread polls it in WaitFor.
  std::atomic<size_t> got{0};
  std::thread reader;
  Peer() {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    door = fds[0];
    caller = fds[1];
    reader = std::thread([this] {
      char buf[65536];
      // End of stream (0) and a read error (negative) both end the loop, and with it the thread.
      for (ssize_t n; (n = read(caller, buf, sizeof buf)) > 0;) got += static_cast<size_t>(n);
    });
  }
  // `got` counts from the peer's creation, so callers pass their running total over all rounds,
  // not the bytes of one round.
  void WaitFor(size_t bytes) {
    while (got < bytes) std::this_thread::yield();
  }
  ~Peer() {
    shutdown(door, SHUT_RDWR);
    // The join comes before the close because the thread may still be reading from `caller`.
    reader.join();
    close(caller);
  }
};

// 253 characters plus CR LF make 255 bytes, the step by which the sending loops below count; a
// change here must change them too.
std::string Text255() {
  return std::string(253, 'x') + "\r\n";
}

void BM_RawWrite(benchmark::State& state) {
  Peer peer;
  const std::string block(kTextBytes, 'x');
  size_t total = 0;
  for (auto _ : state) {
    size_t done = 0;
    while (done < block.size()) {
      // A write may take only part of the block, so the next one resumes at `done`.
      ssize_t n = write(peer.door, block.data() + done, block.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Adds what was really written, so a write that failed does not leave WaitFor waiting for
    // bytes that never went out.
    total += done;
    peer.WaitFor(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
  close(peer.door);
}

void BM_Fossil(benchmark::State& state) {
  Peer peer;
  orv::LinesResetForTests();
  orv::LinesSetForTests(1, orv::Line::FromFd(peer.door, false, false, false));
  const orv::Text line = Text255();
  size_t total = 0;
  for (auto _ : state) {
    for (size_t sent = 0; sent < kTextBytes; sent += 255) orv::FossilSendText(1, line);
    orv::FossilFlushOutput(1);
    // Rounds up to whole lines, as the loop above sends them: 1,048,576 bytes need 4,113 lines,
    // which is 1,048,815 bytes.
    total += (kTextBytes + 254) / 255 * 255;
    peer.WaitFor(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
  orv::LinesResetForTests();
  close(peer.door);
}

void BM_Uart(benchmark::State& state) {
  Peer peer;
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  orv::LinesSetForTests(1, orv::Line::FromFd(peer.door, false, false, false));
  orv::UartReset();
  orv::UartOpen(1, 38400, 0, 0, 0, 8, 'N', 1);
  const orv::Text line = Text255();
  size_t total = 0;
  for (auto _ : state) {
    for (size_t sent = 0; sent < kTextBytes; sent += 255) {
      for (int i = 0; i < line.Length(); ++i) orv::UartSendChar(line[i]);
    }
    total += (kTextBytes + 254) / 255 * 255;
    peer.WaitFor(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
  orv::UartClose();
  orv::PcHardwareResetForTests();
  orv::LinesResetForTests();
  close(peer.door);
}

BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fossil)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
