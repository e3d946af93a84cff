#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvane/doorkit/comm/fossil_driver.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/comm/comm_fixture.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

using test::SocketPair;

// A stand-in driver: records requests, answers from a script.
struct FakeDriver {
  std::vector<FossilRequest> requests;
  bool carrier = true;
  bool carrier_drops_on_dtr = false;
  int waiting = -1;  // the character function 0Ch sees
  bool present = true;
};
FakeDriver* g_fake = nullptr;

void FakeHandler(FossilRequest& r) {
  FakeDriver& f = *g_fake;
  // Stored before any answer is written, so the record shows what the caller passed in and not
  // what it got back.
  f.requests.push_back(r);
  switch (r.AH()) {
    // The two answers differ only in bit 80h of AL, the carrier bit.
    case 0x03:
      r.AX = f.carrier ? 0x6088 : 0x6008;
      break;
    case 0x04:
      // With no driver, AX keeps the 0400h it was sent with, which is how a missing driver differs
      // from the 1954h signature.
      if (f.present) r.AX = 0x1954;
      break;
    case 0x06:
      if (r.AL() == 0 && f.carrier_drops_on_dtr) f.carrier = false;
      break;
    case 0x0C:
      r.AX = f.waiting < 0 ? 0xFFFF : static_cast<uint16_t>(f.waiting);
      break;
    default:
      break;
  }
}

class FossilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake = &fake_;
    SetFossilHandlerForTests(FakeHandler);
    ClockSetManual(ClockTime{2026, 1, 1, 12, 0, 0, 0});
  }
  void TearDown() override {
    SetFossilHandlerForTests(nullptr);
    g_fake = nullptr;
    ClockReset();
  }
  std::string Functions() const {
    std::string s;
    for (const FossilRequest& r : fake_.requests) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02X:%02X ", r.AH(), r.AL());
      s += buf;
    }
    return s;
  }
  // Counts from the 12:00:00 that SetUp puts on the clock. The hour is left out, so the result
  // holds only for spans under an hour.
  int64_t ElapsedMs() const {
    ClockTime t = ClockNow();
    return ((t.minute * 60 + t.second) * 1000 + t.millisecond);
  }
  FakeDriver fake_;
};

TEST(FossilLineByte, EncodesRateParityStopAndDataBits) {
  // The byte packs the rate code in bits 7-5, parity in 4-3, stop bits in 2 and data bits in 1-0:
  // 2400 7E1 is 101 11 0 10, or BAh. Values outside the known ones become zero fields: 150 with 9
  // data bits, parity x and 3 stop bits leaves just the rate code 001, giving 20h.
  struct Case {
    uint16_t rate;
    uint8_t bits;
    char parity;
    uint8_t stop;
    uint8_t expected;
  } cases[] = {
      {9600, 8, 'N', 1, 0xE3},  {2400, 7, 'e', 1, 0xBA}, {19200, 8, 'N', 1, 0x03},
      {38400, 8, 'N', 1, 0x03}, {300, 5, 'O', 2, 0x4C},  {1200, 6, 'E', 1, 0x99},
      {150, 9, 'x', 3, 0x20},   {4800, 8, 'o', 1, 0xCB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FossilLineByte(c.rate, c.bits, c.parity, c.stop), c.expected) << c.rate;
  }
}

// Callers count ports from 1 and the driver counts from 0, so port 4 goes out as DX 3. A rate of 0
// must send no request at all.
TEST_F(FossilTest, RequestsCarryTheDriversPortNumber) {
  FossilSetLine(1, 9600, 8, 'N', 1);
  FossilSendChar(4, 'A');
  ASSERT_EQ(fake_.requests.size(), 2u);
  EXPECT_EQ(fake_.requests[0].DX, 0);
  EXPECT_EQ(fake_.requests[0].AX, 0x00E3);
  EXPECT_EQ(fake_.requests[1].DX, 3);
  EXPECT_EQ(fake_.requests[1].AX, 0x0141);
  EXPECT_EQ(fake_.requests[1].BX, 0);

  fake_.requests.clear();
  FossilSetLine(1, 0, 8, 'N', 1);
  EXPECT_TRUE(fake_.requests.empty());
}

TEST_F(FossilTest, RingingIsAWaitingCarriageReturn) {
  struct Case {
    int waiting;
    bool ringing;
  } cases[] = {{'R', false}, {13, true}, {-1, false}};
  for (const Case& c : cases) {
    fake_.waiting = c.waiting;
    EXPECT_EQ(FossilRinging(1), c.ringing);
    EXPECT_EQ(FossilCharReady(1), c.waiting >= 0);
  }
  // Two calls in each of three cases make six peeks; a function 02h in the list would mean that a
  // character had been taken.
  EXPECT_EQ(Functions(), "0C:00 0C:00 0C:00 0C:00 0C:00 0C:00 ");  // peeks only
}

TEST_F(FossilTest, HangupWhenCarrierDropsWithTheDtrPulse) {
  fake_.carrier_drops_on_dtr = true;
  EXPECT_TRUE(FossilHangup(1));
  EXPECT_EQ(Functions(), "06:00 06:01 03:00 03:00 ");
  EXPECT_EQ(ElapsedMs(), 600);
}

TEST_F(FossilTest, HangupWhenCarrierNeverDrops) {
  EXPECT_FALSE(FossilHangup(1));
  // One attempt is "+++", then "ATH0" with CR and LF, then a look at the carrier.
  const std::string attempt = "01:2B 01:2B 01:2B 01:41 01:54 01:48 01:30 01:0D 01:0A 03:00 ";
  EXPECT_EQ(Functions(), "06:00 06:01 03:00 " + attempt + attempt + attempt + "03:00 ");
  // The DTR pulse takes 600 ms and each of the three attempts has two guard times of 3000 ms: 600
  // + 6 * 3000 = 18600.
  EXPECT_EQ(ElapsedMs(), 18600);
}

TEST_F(FossilTest, MissingDriverStopsWithFourLinesAndCode1) {
  fake_.present = false;
  // Starting from 50 rows makes the 25 rows at the end prove that the exit path set the screen
  // mode itself.
  Screen().SetMode(50);
  SetTerminateThrowsForTests(true);
  testing::internal::CaptureStdout();
  // Stays -1 if FossilInit returns instead of ending the program, and the check for 1 then fails.
  int code = -1;
  try {
    FossilInit(2);
  } catch (const TerminateSignal& s) {
    code = s.code;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  SetTerminateThrowsForTests(false);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(fake_.requests.at(0).AX, 0x0400);
  EXPECT_EQ(fake_.requests.at(0).DX, 1);
  // The title's 22 characters and 54 spaces fill the same 76 columns as the rule. Standard output
  // carries UTF-8, while the screen cell checked below keeps the PC byte FEh for the same square.
  std::string rule;
  for (int i = 0; i < 76; ++i) rule += "\xE2\x94\x80";
  EXPECT_EQ(out, "ORVANE BBS System v1.0" + std::string(54, ' ') + "\n" + rule +
                     "\n\xE2\x96\xA0 BBS closed with errors.\n"
                     "\xE2\x96\xA0 Fossil driver is not loaded.\n");
  EXPECT_EQ(Screen().Rows(), 25);
  EXPECT_EQ(Screen().CharAt(1, 4), 0xFE);
}

TEST_F(FossilTest, PresentDriverLetsInitReturn) {
  FossilInit(1);
  EXPECT_EQ(Functions(), "04:00 ");
}

// The service itself, over a socket pair behind COM1.
class FossilServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinesResetForTests();
    // Emptying every port first leaves port 1 as the only one that can answer.
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    LinesSetForTests(1, Line::FromFd(pair_.door, false, false, true));
  }
  void TearDown() override { LinesResetForTests(); }
  // The port in dx counts from 0, so 0 reaches the line on port 1. The service answers in the
  // request itself, which is why r is returned.
  FossilRequest Call(uint8_t ah, uint16_t dx, uint8_t al = 0) {
    FossilRequest r;
    r.SetAH(ah);
    r.SetAL(al);
    r.DX = dx;
    FossilInterrupt(r);
    return r;
  }
  SocketPair pair_;
};

TEST_F(FossilServiceTest, AnswersOnlyForAPortWithALine) {
  const FossilRequest r = Call(0x04, 0);
  EXPECT_EQ(r.AX, 0x1954);
  EXPECT_NE(Call(0x04, 1).AX, 0x1954);
  EXPECT_NE(Call(0x04, 0xFFFF).AX, 0x1954);
  EXPECT_EQ(Call(0x0C, 1).AX, 0xFFFF);
  EXPECT_EQ(Call(0x03, 1).AL() & 0x80, 0);
}

// Three things push the queue out in turn: a status request (03h), a flush request (08h) and
// LinesFlushAll.
TEST_F(FossilServiceTest, QueuesOutputUntilTheDoorAsksForInput) {
  for (char c : std::string("hi")) Call(0x01, 0, static_cast<uint8_t>(c));
  EXPECT_EQ(pair_.Receive(50), "");
  EXPECT_EQ(Call(0x03, 0).AL() & 0x80, 0x80);
  EXPECT_EQ(pair_.Receive(), "hi");
  Call(0x01, 0, 'x');
  Call(0x08, 0);
  EXPECT_EQ(pair_.Receive(), "x");
  Call(0x01, 0, 'y');
  LinesFlushAll();
  EXPECT_EQ(pair_.Receive(), "y");
}

TEST_F(FossilServiceTest, PeekLeavesTheCharacterAndReadTakesIt) {
  pair_.Send("\rk");
  // The bytes may take a moment to arrive, so the peek is repeated; that is harmless because 0Ch
  // removes nothing.
  ASSERT_TRUE(test::Eventually([&] { return Call(0x0C, 0).AX == 13; }));
  EXPECT_EQ(Call(0x0C, 0).AX, 13);
  EXPECT_EQ(Call(0x03, 0).AH() & 0x01, 0x01);
  EXPECT_EQ(Call(0x02, 0).AX, 13);
  EXPECT_EQ(Call(0x02, 0).AX, 'k');
  EXPECT_EQ(Call(0x0C, 0).AX, 0xFFFF);
}

TEST_F(FossilServiceTest, LostCallerEndsWaitsAndCarrier) {
  Call(0x01, 0, 'a');
  Call(0x06, 0, 0);  // DTR low: output first, then the connection ends
  EXPECT_EQ(pair_.Receive(), "a");
  EXPECT_TRUE(pair_.PeerClosed());
  EXPECT_EQ(Call(0x03, 0).AL() & 0x80, 0);
  EXPECT_EQ(Call(0x02, 0).AH() & 0x80, 0x80);  // a read does not wait for ever
  Call(0x01, 0, 'b');                          // nor does a send
}

TEST_F(FossilServiceTest, HangupOfASocketLineHasNoPulseToWaitOut) {
  // Lowering DTR ends a socket line at once: nothing is left for the 600 ms
  // pulse to do, so the hang-up takes no clock time at all.
  ClockSetManual(ClockTime{2026, 1, 1, 12, 0, 0, 0});
  EXPECT_TRUE(FossilHangup(1));
  EXPECT_TRUE(pair_.PeerClosed());
  const ClockTime now = ClockNow();
  EXPECT_EQ(now.second * 1000 + now.millisecond, 0);
  ClockReset();
}

TEST_F(FossilServiceTest, LargeOutputArrivesWholeAndInOrder) {
  // More than the line queues at once, on a telnet line whose 255s double.
  SocketPair pair;
  LinesSetForTests(1, Line::FromFd(pair.door, true, false, true));
  std::string text;
  // 7 and 256 share no factor, so the text runs through all 256 byte values. 255 first comes at i
  // = 73 (511 % 256) and occurs 196 times, so the reader expects 6 + 50000 + 196 = 50202 bytes.
  for (int i = 0; i < 50000; ++i) text += static_cast<char>((i * 7) % 256);
  std::string got;
  // Reading must go on beside the sends, or a full socket could hold up the sending loop. Until
  // the join, got belongs to this thread alone.
  std::thread reader([&] {
    const std::string offer = "\xFF\xFB\x01\xFF\xFB\x03";
    std::string expected = offer;
    for (char c : text) expected += c == '\xFF' ? std::string("\xFF\xFF") : std::string(1, c);
    while (got.size() < expected.size()) {
      const std::string part = pair.Receive(2000);
      if (part.empty()) break;
      got += part;
    }
    got = got == expected ? "same" : "differs at " + std::to_string(got.size());
  });
  for (char c : text) Call(0x01, 0, static_cast<uint8_t>(c));
  Call(0x08, 0);
  reader.join();
  EXPECT_EQ(got, "same");
}

}  // namespace
}  // namespace orv
