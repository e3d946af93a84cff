// Output that waits: the kit's pause sends what the line holds first, and a
// write that waits for the caller runs the kit's hook without waiting again
// inside it; a caller's XOFF holds output within its bounds.
#include "orvane/platform/line/output_wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "orvane/doorkit/comm/fossil_driver.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware.h"
#include "orvane/platform/dos/process.h"
#include "tests/comm/comm_fixture.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

using test::Eventually;
using test::SocketPair;

const ClockTime kNoon{2026, 12, 22, 12, 0, 0, 0};

// What the caller's end holds now, taken without waiting.
std::string TakeWaiting(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

int64_t ClockMsNow() {
  const ClockTime t = ClockNow();
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

class OutputWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinesResetForTests();
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    LinesSetForTests(1, Line::FromFd(pair_.door, false, false, true));
    ClockSetManual(kNoon);
  }
  void TearDown() override {
    SetOutputWaitHook(nullptr);
    SetFossilHandlerForTests(nullptr);
    LinesResetForTests();
    ClockReset();
  }
  SocketPair pair_;
};

TEST_F(OutputWaitTest, PauseSendsWhatTheLineHoldsBeforeItWaits) {
  FossilSendText(1, "row one\r\n");
  // Short of a block the text waits in the line's queue...
  EXPECT_EQ(TakeWaiting(pair_.caller), "");
  const int64_t before = ClockMsNow();
  DelayMs(100);
  // ...and the pause sent it first: it is there when the pause ends.
  EXPECT_EQ(TakeWaiting(pair_.caller), "row one\r\n");
  EXPECT_EQ(ClockMsNow() - before, 100);
}

// A driver that queues on the real line as the service does, and whose
// carrier never drops: the hang-up runs all three attempts.
struct HangupRecord {
  SocketPair* pair = nullptr;
  std::string received;              // what the caller had, in order
  std::vector<std::string> at_send;  // what it had when each command began
  int64_t last_send_ms = -1;
};
HangupRecord* g_hangup = nullptr;

void QueueingStandIn(FossilRequest& r) {
  HangupRecord& h = *g_hangup;
  switch (r.AH()) {
    case 0x01:
      h.received += TakeWaiting(h.pair->caller);
      // A command begins where the clock moved since the last character.
      if (ClockMsNow() != h.last_send_ms) h.at_send.push_back(h.received);
      h.last_send_ms = ClockMsNow();
      LineForPort(1)->Send(r.AL());
      r.AX = 0x6088;
      return;
    case 0x03:
      r.AX = 0x6088;  // carrier
      return;
    default:
      return;
  }
}

TEST_F(OutputWaitTest, HangupGuardTimesFollowWhatWasSent) {
  HangupRecord record;
  record.pair = &pair_;
  g_hangup = &record;
  SetFossilHandlerForTests(QueueingStandIn);
  const int64_t before = ClockMsNow();
  EXPECT_FALSE(FossilHangup(1));
  g_hangup = nullptr;
  // Each command reached the caller before the guard time after it began.
  const std::string plus = "+++", ath = "ATH0\r\n";
  const std::vector<std::string> expected = {"",
                                             plus,
                                             plus + ath,
                                             plus + ath + plus,
                                             plus + ath + plus + ath,
                                             plus + ath + plus + ath + plus};
  EXPECT_EQ(record.at_send, expected);
  EXPECT_EQ(record.received + TakeWaiting(pair_.caller), plus + ath + plus + ath + plus + ath);
  EXPECT_EQ(ClockMsNow() - before, 600 + 6 * 3000);
}

// The hook of the kit, as a test sees it run.
struct HookRecord {
  Line* line = nullptr;
  int caller = -1;
  int calls = 0;
  bool nested_returned_pending = false;
  bool inside = false;
  std::string drained;
};
HookRecord* g_hook = nullptr;

void RecordingHook() {
  HookRecord& h = *g_hook;
  ++h.calls;
  h.inside = InOutputWaitHook();
  if (h.calls == 1) {
    // Supervision writes too: its write must come back although the line
    // is still full.
    for (char c : std::string("[nested]")) h.line->Send(static_cast<uint8_t>(c));
    h.line->Flush();
    h.nested_returned_pending = h.line->OutputPending();
    return;
  }
  // From the second look on, the caller reads again.
  h.drained += TakeWaiting(h.caller);
}

TEST_F(OutputWaitTest, FullLineRunsTheHookWhoseWritesDoNotWaitAgain) {
  const int small = 4096;
  setsockopt(pair_.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(pair_.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  Line* line = LineForPort(1);
  HookRecord record;
  record.line = line;
  record.caller = pair_.caller;
  g_hook = &record;
  SetOutputWaitHook(RecordingHook);

  // A peer that takes what comes never starts the hook.
  for (char c : std::string("hello")) line->Send(static_cast<uint8_t>(c));
  line->Flush();
  EXPECT_EQ(TakeWaiting(pair_.caller), "hello");
  EXPECT_EQ(record.calls, 0);

  std::string text;
  for (int i = 0; i < 200000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  for (char c : text) line->Send(static_cast<uint8_t>(c));
  line->Flush();
  g_hook = nullptr;
  EXPECT_GE(record.calls, 2);
  EXPECT_TRUE(record.inside);
  EXPECT_TRUE(record.nested_returned_pending);
  EXPECT_FALSE(InOutputWaitHook());
  const std::string got = record.drained + TakeWaiting(pair_.caller);
  // Nothing lost, and the hook's own text in the stream after what was
  // queued before it.
  const size_t at = got.find("[nested]");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(got.substr(0, at) + got.substr(at + 8), text);
  EXPECT_GT(at, 0u);
}

class XoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcHardwareResetForTests();
    LinesResetForTests();
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    LinesSetForTests(1, Line::FromFd(pair_.door, false, false, true));
    UartReset();
    ClockSetManual(kNoon);
    ASSERT_TRUE(UartOpen(1, 9600, 0, 0, 0, 8, 'N', 1));
  }
  void TearDown() override {
    SetOutputWaitHook(nullptr);
    UartClose();
    PcHardwareResetForTests();
    LinesResetForTests();
    UartReset();
    ClockReset();
  }
  SocketPair pair_;
};

int g_xoff_hook_calls = 0;
// Twenty seconds of the clock pass at each look of the supervision.
void ClockStepHook() {
  ++g_xoff_hook_calls;
  ClockAdvance(20000);
}

TEST_F(XoffTest, RepeatedXoffHoldsEachCharacterAndTheSessionWithinBounds) {
  SetOutputWaitHook(ClockStepHook);
  const int held_chars = static_cast<int>(kXoffSessionHoldMs / kXoffHoldMs);
  std::string sent;
  for (int i = 0; i <= held_chars; ++i) {
    pair_.Send("\x13");
    ASSERT_TRUE(Eventually([] { return TransmitPaused.load(); }));
    g_xoff_hook_calls = 0;
    const char c = static_cast<char>('a' + i);
    UartSendChar(c);
    sent.push_back(c);
    if (i < held_chars) {
      // Held a full minute of the clock, supervision looking meanwhile.
      EXPECT_EQ(g_xoff_hook_calls, static_cast<int>(kXoffHoldMs / 20000)) << i;
      EXPECT_EQ(UartXoffHeldMs(), (i + 1) * kXoffHoldMs);
    } else {
      // The session's holds add up to the bound: XOFF holds no more.
      EXPECT_EQ(g_xoff_hook_calls, 0);
      EXPECT_EQ(UartXoffHeldMs(), kXoffSessionHoldMs);
    }
  }
  EXPECT_EQ(pair_.Receive(), sent);
}

int g_vanish_calls = 0;
SocketPair* g_vanishing = nullptr;
// The supervision finds the caller gone at its second look.
void CallerGoesHook() {
  if (++g_vanish_calls == 2) g_vanishing->CloseCaller();
}

TEST_F(XoffTest, HeldOutputEndsWhenTheSupervisionFindsTheCallerGone) {
  g_vanishing = &pair_;
  g_vanish_calls = 0;
  SetOutputWaitHook(CallerGoesHook);
  pair_.Send("\x13");
  ASSERT_TRUE(Eventually([] { return TransmitPaused.load(); }));
  UartSendChar('x');  // returns once the carrier is gone, the clock unmoved
  EXPECT_GE(g_vanish_calls, 2);
  EXPECT_FALSE(UartCarrier());
  EXPECT_LT(UartXoffHeldMs(), kXoffHoldMs);
  g_vanishing = nullptr;
}

}  // namespace
}  // namespace orv
