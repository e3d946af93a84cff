/*
 * Tests the serial port calls of the kit over both of its drivers, FOSSIL as type 1 and UART as
 * type 2. A handler put in place of the FOSSIL driver records each request, while the UART side is
 * watched through the hardware log or a socket pair standing for the line. Both global drivers are
 * reset before and after each test, since their state would otherwise carry over.
 */
#include "orvane/doorkit/comm/com.h"

#include <gtest/gtest.h>

#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/pc/pc_hardware.h"
#include "tests/comm/comm_fixture.h"

namespace orv {
namespace {

std::vector<FossilRequest>* g_requests = nullptr;
// The request is stored before AX gets its answer, because the answer overwrites AH and the tests
// look requests up by it.
void Record(FossilRequest& r) {
  g_requests->push_back(r);
  if (r.AH() == 0x04) r.AX = 0x1954;
}

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
    ComResetForTests();
    g_requests = &requests_;
    SetFossilHandlerForTests(Record);
    PcHardwareResetForTests();
    LinesResetForTests();
    for (int p = 1; p <= kLinePorts; ++p) LinesSetForTests(p, nullptr);
    UartReset();
  }
  void TearDown() override {
    // Closing comes first, while the handler and the lines the port was opened on are still in
    // place.
    ComClose();
    SetFossilHandlerForTests(nullptr);
    PcHardwareResetForTests();
    LinesResetForTests();
    ComResetForTests();
    ResetKit();
  }
  void Configure(int32_t rate, uint8_t type) {
    Config().SetBaudRate(rate);
    Config().SetCommType(type);
    Config().SetPortNumber(1);
    Config().SetDataBits(8);
    Config().SetParity('N');
    Config().SetStopBits(1);
  }
  // Puts the sent text together from the low bytes of the function 1 requests, so it sees only
  // what went through the FOSSIL driver.
  std::string Sent() const {
    std::string s;
    for (const FossilRequest& r : requests_) {
      if (r.AH() == 0x01) s.push_back(static_cast<char>(r.AL()));
    }
    return s;
  }
  std::vector<FossilRequest> requests_;
};

// There are two ways to have no port: types 1 and 2 with rate 0, and types 0 and 3 whatever the
// rate. In both, no call may reach the driver or the hardware, and reads give 0 or -1.
TEST_F(ComTest, NoPortMeansNothingAtAll) {
  for (uint8_t type : {1, 2, 0, 3}) {
    requests_.clear();
    ComResetForTests();
    Configure(type <= 2 ? 0 : 9600, type);
    HardwareLogStart();
    ComOpen();
    ComSend("x");
    ComSendLn("y");
    ComHangup();
    ComPurgeInput();
    EXPECT_FALSE(ComCarrier());
    EXPECT_FALSE(ComCharReady());
    EXPECT_FALSE(ComRinging());
    EXPECT_EQ(ComReadChar(), 0);
    EXPECT_EQ(ComPollFd(), -1);
    ComClose();
    EXPECT_TRUE(requests_.empty()) << int(type);
    EXPECT_TRUE(HardwareLogTake().empty()) << int(type);
  }
}

TEST_F(ComTest, FossilOpensThenSetsTheLineAndEndsLinesWithCrLf) {
  Configure(9600, 1);
  ComOpen();
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].AH(), 0x04);
  EXPECT_EQ(requests_[1].AX, 0x00E3);
  ComSendLn("");
  ComSendLn("ok");
  ComSend(Text(255, 'z'));
  EXPECT_EQ(Sent(), "\r\nok\r\n" + std::string(255, 'z'));
  requests_.clear();
  // Closing sends the driver nothing, yet a purge after it still reaches the driver.
  ComClose();
  EXPECT_TRUE(requests_.empty());
  ComPurgeInput();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].AH(), 0x08);
}

// Only the low 16 bits of the rate count: 65536 becomes 0 and 65536 + 9600 becomes 9600. The first
// still makes the presence check, unlike a configured rate of 0, which makes no request.
TEST_F(ComTest, RateAbove16BitsReachesTheDriverAsItsLowBits) {
  Configure(65536, 1);
  ComOpen();
  ASSERT_EQ(requests_.size(), 1u);  // the presence check, no line set-up for rate 0
  EXPECT_EQ(requests_[0].AH(), 0x04);

  ComResetForTests();
  Configure(65536 + 9600, 2);
  HardwareLogStart();
  ComOpen();
  EXPECT_FALSE(HardwareLogTake().empty());
  EXPECT_TRUE(UartState().Open);
}

TEST_F(ComTest, UartEndsLinesWithLfCr) {
  test::SocketPair pair;
  LinesSetForTests(1, Line::FromFd(pair.door, false, false, true));
  PcHardwareResetForTests();
  Configure(38400, 2);
  ComOpen();
  EXPECT_TRUE(ComCarrier());
  ComSendLn("");
  ComSendLn("hi");
  EXPECT_EQ(pair.Receive(), "\n\rhi\n\r");
  pair.Send("k");
  // The byte comes through a real socket, so the test waits for it instead of expecting it at
  // once.
  ASSERT_TRUE(test::Eventually([] { return ComCharReady(); }));
  EXPECT_EQ(ComReadChar(), 'k');
  EXPECT_GE(ComPollFd(), 0);
}

}  // namespace
}  // namespace orv
