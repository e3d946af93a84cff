#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/line/testing.h"
#include "orvane/platform/pc/pc_hardware.h"
#include "tests/comm/comm_fixture.h"
#include "orvane/platform/pc/testing.h"
#include "orvane/platform/pc/uart8250.h"
#include "orvane/platform/line/line_codec.h"
#include "orvane/util/clock.h"
#include "orvane/util/testing.h"

namespace orv {
namespace {

using Access = HardwareAccess;
using test::Eventually;
using test::SocketPair;

Access In(uint16_t port, uint8_t v) {
  return {Access::kIn, port, v};
}
Access Out(uint16_t port, uint8_t v) {
  return {Access::kOut, port, v};
}

class UartTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(false); }
  // The driver closes first, while the hardware and line it was opened on still exist; only then
  // is everything under it reset.
  void TearDown() override {
    UartClose();
    PcHardwareResetForTests();
    LinesResetForTests();
    UartReset();
    ClockReset();
  }
  // Hardware at power-on; COM1 on a socket pair when `line`.
  void Fresh(bool line) {
    PcHardwareResetForTests();
    LinesResetForTests();
    // A null line on every port keeps the tests apart from any line configured outside them.
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    if (line) {
      pair_ = std::make_unique<SocketPair>();
      LinesSetForTests(1, Line::FromFd(pair_->door, false, false, true));
    }
    UartReset();
  }
  // Keeps the order of the log, so the callers can index the writes to one register by their turn.
  std::vector<Access> OutsTo(const std::vector<Access>& log, uint16_t port) {
    std::vector<Access> r;
    for (const Access& a : log) {
      if (a.kind == Access::kOut && a.port == port) r.push_back(a);
    }
    return r;
  }
  void OpenCom1() { ASSERT_TRUE(UartOpen(1, 9600, 0, 0, 0, 8, 'N', 1)); }
  std::string ReadRing() {
    std::string s;
    while (UartCharReady()) s.push_back(UartReadChar());
    return s;
  }
  std::unique_ptr<SocketPair> pair_;
};

TEST_F(UartTest, OpenProgramsTheRegistersInOrder) {
  // Set before the log starts, so these two writes are not in it but their values show up as what
  // the driver reads.
  PortOut(0x21, 0xB8);
  PortOut(0x3FB, 0x00);
  HardwareLogStart();
  OpenCom1();
  // Bit 7 of the line control register turns 3F8h and 3F9h into the divisor, so it has to be off
  // before the data and interrupt registers are used. Mask B8h without bit 4 is A8h, and modem
  // control 03h with OUT2 (08h) is 0Bh. Everything from the vector to OUT2 happens before
  // interrupts are enabled again. The divisor is 115200 / 9600 = 12.
  const std::vector<Access> expected = {
      In(0x3FB, 0x00),   // LCR saved
      Out(0x3FB, 0x03),  // 8N1
      {Access::kSetVector, 0x0C, 0},
      {Access::kDisable, 0, 0},
      In(0x3FB, 0x03),
      Out(0x3FB, 0x03),  // divisor access off
      In(0x3FD, 0x60),
      In(0x3F8, 0x00),  // status and data dropped
      In(0x21, 0xB8),
      Out(0x21, 0xA8),  // IRQ 4 unmasked
      In(0x3F9, 0x00),
      Out(0x3F9, 0x01),  // receive interrupt only
      In(0x3FC, 0x03),
      Out(0x3FC, 0x0B),  // OUT2, DTR and RTS kept
      {Access::kEnable, 0, 0},
      In(0x3FB, 0x03),
      Out(0x3FB, 0x83),  // divisor 12
      Out(0x3F8, 12),
      Out(0x3F9, 0),
      Out(0x3FB, 0x03),
  };
  EXPECT_EQ(HardwareLogTake(), expected);
  EXPECT_EQ(GetInterruptVector(0x0C), &UartReceiveInterrupt);
}

// 300 baud needs 115200 / 300 = 384, or 180h, which is the one case with a high byte. The line
// control value adds 18h for even parity, 08h for odd and 04h for two stop bits: 8O2 is 03h + 08h
// + 04h = 0Fh. A lower-case parity letter counts as none here, and 5 or 6 data bits become 8.
TEST_F(UartTest, DivisorsAndLineControl) {
  struct Case {
    uint16_t rate;
    uint8_t bits;
    char parity;
    uint8_t stop;
    uint8_t lcr, low, high;
  } cases[] = {
      {300, 8, 'N', 1, 0x03, 0x80, 0x01}, {2400, 7, 'E', 1, 0x1A, 48, 0},
      {9600, 8, 'O', 2, 0x0F, 12, 0},     {9600, 8, 'e', 1, 0x03, 12, 0},
      {9600, 5, 'N', 1, 0x03, 12, 0},     {9600, 6, 'N', 1, 0x03, 12, 0},
      {38400, 7, 'O', 1, 0x0A, 3, 0},
  };
  for (const Case& c : cases) {
    Fresh(false);
    HardwareLogStart();
    ASSERT_TRUE(UartOpen(2, c.rate, 0, 0, 0, c.bits, c.parity, c.stop));
    const auto log = HardwareLogTake();
    const auto lcr = OutsTo(log, 0x2FB);
    // The four writes are the line settings, divisor access off, divisor access on, and the
    // settings again.
    ASSERT_EQ(lcr.size(), 4u);
    EXPECT_EQ(lcr[0].value, c.lcr) << c.rate;
    EXPECT_EQ(lcr[2].value, c.lcr | 0x80);
    EXPECT_EQ(lcr[3].value, c.lcr);
    const auto data = OutsTo(log, 0x2F8);
    const auto ier = OutsTo(log, 0x2F9);
    ASSERT_EQ(data.size(), 1u);
    // The first write to this port enables the receive interrupt; the second, made with divisor
    // access on, is the divisor's high byte.
    ASSERT_EQ(ier.size(), 2u);
    EXPECT_EQ(data[0].value, c.low) << c.rate;
    EXPECT_EQ(ier[1].value, c.high) << c.rate;
    UartClose();
  }
}

TEST_F(UartTest, OverridesTakeMaskBitAndVectorAsGiven) {
  // With all lines masked, the one cleared bit stands out: FFh without bit 5 (20h) is DFh.
  PortOut(0x21, 0xFF);
  HardwareLogStart();
  ASSERT_TRUE(UartOpen(1, 9600, 0x3E8, 5, 0x0D, 8, 'N', 1));
  const auto log = HardwareLogTake();
  EXPECT_EQ(OutsTo(log, 0x21), std::vector<Access>{Out(0x21, 0xDF)});
  EXPECT_EQ(GetInterruptVector(0x0D), &UartReceiveInterrupt);
  EXPECT_EQ(GetInterruptVector(0x0C), nullptr);
  EXPECT_EQ(OutsTo(log, 0x3E9).front().value, 0x01);
  EXPECT_TRUE(OutsTo(log, 0x3F9).empty());
}

// A damaged configuration's IRQ override past line 7 clears no mask bit.
TEST_F(UartTest, IrqOverrideBeyondTheControllerLeavesTheMask) {
  // The larger values would betray a shift that takes its count modulo 32: 32 would clear bit 0
  // and 39 bit 7. The mask is still written, but with the value it had.
  for (const uint8_t irq : {8, 32, 39, 84, 255}) {
    PortOut(0x21, 0xFF);
    HardwareLogStart();
    ASSERT_TRUE(UartOpen(1, 9600, 0x3E8, irq, 0x0D, 8, 'N', 1));
    EXPECT_EQ(OutsTo(HardwareLogTake(), 0x21), std::vector<Access>{Out(0x21, 0xFF)}) << int{irq};
    UartClose();
  }
}

TEST_F(UartTest, CloseRestoresWhatOpenSaved) {
  PortOut(0x21, 0xB8);
  PortOut(0x3FB, 0x1F);
  // Line control 1Fh has bit 7 clear, so this reaches the interrupt enable register and not the
  // divisor.
  PortOut(0x3F9, 0x05);
  OpenCom1();
  UartClose();
  EXPECT_EQ(PortIn(0x21), 0xB8);
  EXPECT_EQ(PortIn(0x3FB), 0x1F);
  EXPECT_EQ(PortIn(0x3F9), 0x05);
  EXPECT_EQ(GetInterruptVector(0x0C), nullptr);
  HardwareLogStart();
  UartClose();  // closed: nothing
  EXPECT_TRUE(HardwareLogTake().empty());
}

TEST_F(UartTest, NoPortForRateZeroOrUnknownPort) {
  HardwareLogStart();
  // After a refused open there is no current port, so sending, the carrier check and hanging up
  // must leave the hardware untouched.
  EXPECT_FALSE(UartOpen(1, 0, 0, 0, 0, 8, 'N', 1));
  EXPECT_FALSE(UartOpen(9, 9600, 0, 0, 0, 8, 'N', 1));
  EXPECT_FALSE(UartOpen(0, 9600, 0, 0, 0, 8, 'N', 1));
  UartSendChar('x');
  EXPECT_FALSE(UartCarrier());
  UartHangup();
  EXPECT_TRUE(HardwareLogTake().empty());
}

// Without a line the modem status reads 0, and the driver looks 1000 times before it reports no
// carrier. The count bounds the wait by reads, not by the clock.
TEST_F(UartTest, CarrierGivesUpAfterExactly1000Reads) {
  OpenCom1();  // no line behind COM1
  HardwareLogStart();
  EXPECT_FALSE(UartCarrier());
  const auto log = HardwareLogTake();
  EXPECT_EQ(log.size(), 1000u);
  for (const Access& a : log) EXPECT_EQ(a, In(0x3FE, 0x00));
}

TEST_F(UartTest, ReceivesThroughTheInterruptAndKeepsFlowControlOutOfTheRing) {
  Fresh(true);
  OpenCom1();
  EXPECT_TRUE(UartCarrier());
  pair_->Send("ab\x13");
  // Bytes are handled in order, so once the XOFF has taken effect the a and b before it are
  // already in the ring.
  ASSERT_TRUE(Eventually([] { return TransmitPaused.load(); }));
  EXPECT_EQ(ReadRing(), "ab");
  pair_->Send("\x11");
  ASSERT_TRUE(Eventually([] { return !TransmitPaused.load(); }));
  // Split in two because \x13A would be read as one hex escape.
  pair_->Send(
      "\x13"
      "A");
  ASSERT_TRUE(Eventually([] { return UartCharReady(); }));
  EXPECT_FALSE(TransmitPaused);  // any character resumes, as XON does
  EXPECT_EQ(ReadRing(), "A");
  EXPECT_FALSE(UartCharReady());
  EXPECT_EQ(UartReadChar(), 0);  // an empty ring is not disturbed
  EXPECT_EQ(ReceiveRing.Tail, ReceiveRing.Head);
}

// A key the caller typed before the port opened reaches the ring: the
// clearing read of the receive register at open drops nothing of it.
TEST_F(UartTest, KeyTypedBeforeTheOpenIsKept) {
  Fresh(true);
  pair_->Send("k");
  Line* line = LineForPort(1);
  // The UARTs made and the byte arrived at COM1's, in its line or its
  // receive register.
  ASSERT_TRUE(Eventually(
      [&] { return (PortIn(0x3FD) & 0x01) != 0 || (line->Pump(), line->InputCount() > 0); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the receiver thread's turn
  OpenCom1();
  ASSERT_TRUE(Eventually([] { return UartCharReady(); }));
  EXPECT_EQ(ReadRing(), "k");
}

// Closing the port stops the receiver threads: the lines may go away after
// (as they do when the program ends) with no thread left using them.
TEST_F(UartTest, CloseStopsTheReceiversSoTheLinesMayGo) {
  Fresh(true);
  OpenCom1();
  pair_->Send("ab");
  ASSERT_TRUE(Eventually([] { return ReceiveRing.Count == 2; }));
  UartSendChar('x');
  UartClose();
  LinesResetForTests();  // frees COM1's line
  pair_->Send("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  PcHardwareResetForTests();  // the UARTs' own end wakes nothing that still runs
  EXPECT_EQ(ReceiveRing.Count, 2);
  EXPECT_EQ(pair_->Receive(), "x");
}

// A port opened again after a close receives again.
TEST_F(UartTest, ReopenedPortReceivesAgain) {
  Fresh(true);
  OpenCom1();
  UartClose();
  OpenCom1();
  pair_->Send("r");
  ASSERT_TRUE(Eventually([] { return UartCharReady(); }));
  EXPECT_EQ(ReadRing(), "r");
}

TEST_F(UartTest, RingWrapsAfter8193Characters) {
  Fresh(true);
  OpenCom1();
  std::string got;
  // The chunks are 3000, 3000 and 2193 characters, each drained before the next, so the ring never
  // fills and only the wrap is at work. Both indexes are back at 0 after 8193 steps, one more than
  // the 8192 characters the ring accepts.
  for (int sent = 0; sent < 8193;) {
    const int n = std::min(3000, 8193 - sent);
    std::string chunk;
    for (int i = 0; i < n; ++i) chunk.push_back(static_cast<char>('a' + (sent + i) % 26));
    pair_->Send(chunk);
    ASSERT_TRUE(Eventually([&] { return ReceiveRing.Count == n; }));
    got += ReadRing();
    sent += n;
  }
  EXPECT_EQ(got.size(), 8193u);
  EXPECT_EQ(got.substr(8190), "abc");  // 8190 is a multiple of 26
  EXPECT_EQ(ReceiveRing.Head, 0);
  EXPECT_EQ(ReceiveRing.Tail, 0);
}

TEST_F(UartTest, FullRingDropsTheRestAndStillInterrupts) {
  Fresh(true);
  OpenCom1();
  // 9000 - 8192 leaves 808 characters to drop.
  pair_->Send(std::string(9000, 'x'));
  ASSERT_TRUE(Eventually([] { return ReceiveRing.Count == 8192; }));
  // The bytes past the ring are read and dropped, not left blocking the UART.
  ASSERT_TRUE(Eventually([] { return !(PortIn(0x3FD) & 0x01); }));
  // Gives a late interrupt time to push the count past its limit, if it could.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReceiveRing.Count, 8192);
  UartPurgeInput();
  EXPECT_FALSE(UartCharReady());
  // A character that arrives after the purge proves that reception survived the overflow.
  pair_->Send("y");
  ASSERT_TRUE(Eventually([] { return UartCharReady(); }));
  EXPECT_EQ(UartReadChar(), 'y');
}

TEST_F(UartTest, PurgeOfEmptyRingTouchesNothing) {
  OpenCom1();
  HardwareLogStart();
  UartPurgeInput();
  EXPECT_TRUE(HardwareLogTake().empty());
}

TEST_F(UartTest, SendRaisesTheModemLinesAndReachesTheCaller) {
  Fresh(true);
  OpenCom1();
  HardwareLogStart();
  UartSendChar('h');
  const auto log = HardwareLogTake();
  // Modem control goes out first, then CTS and the empty transmit register are checked, and the
  // data write sits between disable and enable so that the handler cannot run in the middle of it.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], Out(0x3FC, 0x0B));
  EXPECT_EQ(log[1].port, 0x3FE);  // CTS
  EXPECT_EQ(log[2].port, 0x3FD);  // transmit holding register empty
  EXPECT_EQ(log[3].kind, Access::kDisable);
  EXPECT_EQ(log[4], Out(0x3F8, 'h'));
  EXPECT_EQ(log[5].kind, Access::kEnable);
  for (char c : std::string("ello")) UartSendChar(c);
  EXPECT_EQ(pair_->Receive(), "hello");
}

// A text many times the transmit room, sent in runs: every character once
// and in order, as its line encodes it; with the log on, each character
// is the same six accesses.
TEST_F(UartTest, TextPastTheRoomArrivesWholeAndEachCharacterIsItsAccesses) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
    Fresh(false);
    pair_ = std::make_unique<SocketPair>();
    LinesSetForTests(1, Line::FromFd(pair_->door, false, utf8, true));
    OpenCom1();
    std::string text, expected;
    for (int i = 0; i < 30000; ++i) {
      const auto c = static_cast<uint8_t>(i % 7 == 0 ? 0xB0 + i % 40 : 'a' + i % 26);
      text += static_cast<char>(c);
      if (utf8 && c >= 0x80) {
        Utf8Encode(c, &expected);
      } else {
        expected += static_cast<char>(c);
      }
    }
    UartSendText(text);
    LineForPort(1)->Flush();
    EXPECT_TRUE(pair_->Receive() == expected);

    HardwareLogStart();
    UartSendText("hey");
    const auto log = HardwareLogTake();
    ASSERT_EQ(log.size(), 18u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Access* a = &log[i * 6];
      EXPECT_EQ(a[0], Out(0x3FC, 0x0B));
      EXPECT_EQ(a[1].port, 0x3FE);
      EXPECT_EQ(a[2].port, 0x3FD);
      EXPECT_EQ(a[3].kind, Access::kDisable);
      EXPECT_EQ(a[4], Out(0x3F8, static_cast<uint8_t>("hey"[i])));
      EXPECT_EQ(a[5].kind, Access::kEnable);
    }
    UartClose();
  }
}

TEST_F(UartTest, XoffHoldsOutputUntilCarrierGoes) {
  Fresh(true);
  OpenCom1();
  pair_->Send("\x13");
  ASSERT_TRUE(Eventually([] { return TransmitPaused.load(); }));
  // The caller never sends XON; closing its end is what releases the send.
  std::thread vanish([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pair_->CloseCaller();
  });
  UartSendChar('x');  // returns once the caller is gone
  vanish.join();
  EXPECT_FALSE(UartCarrier());
}

// The supervision that runs while XOFF holds a character may itself fill the
// line (a status line, a warning): the character then waits for room as any
// other, with the supervision going, never inside the line with the
// interrupts held.
int g_hook_runs = 0;
int g_caller_fd = -1;
std::string g_drained;

void SpendTheRoomThenRead() {
  if (++g_hook_runs == 1) {
    while (PortIn(0x3FD) & 0x20) UartSendChar('h');  // the line full now
    TransmitPaused = false;                          // and the caller's XON came
    return;
  }
  char buf[4096];
  ssize_t n;
  while ((n = recv(g_caller_fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
    g_drained.append(buf, static_cast<size_t>(n));
  }
}

TEST_F(UartTest, RoomSpentWhileXoffHeldIsWaitedForUnderSupervision) {
  Fresh(true);
  const int small = 4096;
  ASSERT_EQ(setsockopt(pair_->door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  ASSERT_EQ(setsockopt(pair_->caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  OpenCom1();
  g_hook_runs = 0;
  g_caller_fd = pair_->caller;
  g_drained.clear();
  SetOutputWaitHook(SpendTheRoomThenRead);
  TransmitPaused = true;
  UartSendChar('Z');
  SetOutputWaitHook(nullptr);
  EXPECT_GE(g_hook_runs, 2);  // supervised while it waited for room
  EXPECT_TRUE(UartCarrier());
  LineForPort(1)->Flush();
  const std::string got = g_drained + pair_->Receive();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), 'Z');
  EXPECT_EQ(got.find_first_not_of('h'), got.size() - 1);
}

TEST_F(UartTest, HangupDropsTheLinesForASecondAndEndsTheCall) {
  Fresh(true);
  OpenCom1();
  ClockSetManual(ClockTime{2026, 1, 1, 12, 0, 0, 0});
  HardwareLogStart();
  UartHangup();
  const auto log = HardwareLogTake();
  // All modem control outputs drop, then DTR and RTS come back without OUT2. The raised DTR does
  // not revive the ended call.
  EXPECT_EQ(OutsTo(log, 0x3FC), (std::vector<Access>{Out(0x3FC, 0x00), Out(0x3FC, 0x03)}));
  EXPECT_EQ(ClockNow().second, 1);
  EXPECT_TRUE(pair_->PeerClosed());
  EXPECT_FALSE(UartCarrier());
  UartSendChar('x');  // a lost line takes the character and returns
}

TEST_F(UartTest, MaskedLineDefersTheInterrupt) {
  Fresh(true);
  OpenCom1();
  DisableInterrupts();
  pair_->Send("q");
  // Time for the byte to arrive while interrupts are off; it must stay pending and be delivered
  // after they are enabled.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(UartCharReady());
  EnableInterrupts();
  ASSERT_TRUE(Eventually([] { return UartCharReady(); }));
  EXPECT_EQ(UartReadChar(), 'q');
}

// Shared between the test's loop and the interrupt handler, hence atomic.
std::atomic<bool> g_door_inside{false};
std::atomic<bool> g_overlapped{false};
std::atomic<int> g_handled{0};

// Looks at the flag first, then reads the data register so that the next byte can raise its own
// interrupt. The end-of-interrupt command to port 20h comes last, after the count.
void WatchingHandler() {
  if (g_door_inside.load()) g_overlapped = true;
  (void)PortIn(0x3F8);
  g_handled.fetch_add(1);
  PortOut(0x20, 0x20);
}

TEST_F(UartTest, HandlerNeverRunsWhileTheDoorHoldsTheInterruptsOff) {
  Fresh(true);
  OpenCom1();
  SetInterruptVector(12, WatchingHandler);
  g_overlapped = false;
  g_handled = 0;
  constexpr int kBytes = 3000;
  std::thread caller([&] {
    for (int i = 0; i < kBytes / 100; ++i) {
      pair_->Send(std::string(100, 'k'));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Bounded so that a lost interrupt fails the test instead of hanging it.
  const int64_t start = MonotonicMs();
  while (g_handled.load() < kBytes && MonotonicMs() - start < 20000) {
    DisableInterrupts();
    g_door_inside = true;
    volatile int spin = 0;
    while (spin < 2000) spin = spin + 1;
    g_door_inside = false;
    EnableInterrupts();
  }
  caller.join();
  EXPECT_EQ(g_handled.load(), kBytes);  // every byte raised its interrupt
  EXPECT_FALSE(g_overlapped.load());
}

// A second disable while the first holds keeps the flag held: a flow that is
// waiting to take it (an interrupt on its way) stays out until the enable.
TEST(InterruptFlagTest, NestedDisableKeepsAWaitingTakerOut) {
  TakeCheapInterruptFlag();
  std::atomic<bool> got_in{false};
  DisableInterrupts();
  std::thread other([&] {
    DisableInterrupts();
    got_in = true;
    EnableInterrupts();
  });
  // The other flow has marked itself and waits for this one's hold to go.
  ASSERT_TRUE(Eventually([] { return hardware_detail::g_cpu_owner.load() != nullptr; }));
  DisableInterrupts();
  EXPECT_TRUE(InterruptsHeldHere());
  EXPECT_FALSE(got_in.load());
  EnableInterrupts();
  other.join();
  EXPECT_TRUE(got_in.load());
  EXPECT_FALSE(InterruptsHeldHere());
}

// The transmit register shows empty only while the line has room for one
// more character (at most 8 bytes once encoded), however the characters
// grow, and nothing sent while it shows empty is lost or reordered, with a
// peer that takes little at a time. The modem status follows the line.
TEST(Uart8250Test, TransmitEmptyOnlyWhileTheLineHasRoomAndCarrierUntilItIsLost) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
    SocketPair pair;
    // Small buffers on both ends make the line fill up well within 30000 characters.
    const int small = 4096;
    ASSERT_EQ(setsockopt(pair.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    ASSERT_EQ(setsockopt(pair.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    std::unique_ptr<Line> line = Line::FromFd(pair.door, false, utf8, true);
    // The UART gets a plain pointer; line is declared first and so outlives it.
    Uart8250 uart(0x3F8, 4, line.get());
    constexpr int kChars = 30000;
    constexpr uint8_t kThrEmpty = 0x20;
    std::string expected;
    std::string received;
    int full_seen = 0;
    // Takes only what is there. Sender and reader share this one thread, so a blocking read could
    // wait for bytes that nobody is left to send.
    auto drain = [&] {
      char buf[1024];
      ssize_t n;
      while ((n = recv(pair.caller, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
        received.append(buf, static_cast<size_t>(n));
      }
    };
    for (int i = 0; i < kChars;) {
      // Every third character lies between B0h and D7h (B0h + 39), PC line and block glyphs that
      // take three bytes in UTF-8; the rest are letters of one byte. Room counted in characters
      // instead of encoded bytes would run short here.
      const auto c = static_cast<uint8_t>(i % 3 == 0 ? 0xB0 + i % 40 : 'a' + i % 26);
      if (uart.Read(5) & kThrEmpty) {
        ASSERT_TRUE(line->OutputRoom(8)) << i;
        uart.Write(0, c);
        if (utf8 && c >= 0x80) {
          Utf8Encode(c, &expected);
        } else {
          expected += static_cast<char>(c);
        }
        ++i;
      } else {
        // i stays as it is, so the same character is offered again after the peer has taken
        // something.
        ++full_seen;
        drain();
      }
    }
    ASSERT_TRUE(Eventually([&] {
      line->FlushReady();
      drain();
      return received.size() >= expected.size();
    }));
    // A plain comparison, so a mismatch does not print both long strings.
    EXPECT_TRUE(received == expected);
    // Without at least one full line the other branch would never have been tried.
    EXPECT_GT(full_seen, 0);
    // The modem status: carrier, DSR and CTS up until the peer hangs up.
    EXPECT_EQ(uart.Read(6), 0xB0);
    close(pair.caller);
    pair.caller = -1;
    // Carrier (80h) and DSR (20h) fall with the peer, and CTS (10h) stays: B0h becomes 10h.
    EXPECT_TRUE(Eventually([&] { return uart.Read(6) == 0x10; }));
  }
}

}  // namespace
}  // namespace orv
