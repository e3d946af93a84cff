// The facade over the kit's UART driver: lines end in LF CR.
#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

class UartPort final : public ComPort {
 public:
  void Open() override {
    const SystemConfigRecord& c = Config();
    (void)UartOpen(c.PortNumber(), static_cast<uint16_t>(c.BaudRate()),
                   static_cast<uint16_t>(TextToInt(c.UartBaseOverride())), c.UartIrqOverride(),
                   static_cast<uint16_t>(TextToInt(c.UartVectorOverride())), c.DataBits(),
                   c.Parity(), c.StopBits());
  }
  void Close() override { UartClose(); }
  void Send(const Text& text) override {
    UartSendText(text.View());
  }
  void SendLn(const Text& text) override { SendLineBytes(text.View()); }
  void SendLineBytes(std::string_view bytes) override {
    UartSendText(bytes);
    UartSendText("\n\r");
  }
  bool CharReady() override { return UartCharReady(); }
  char ReadChar() override { return UartReadChar(); }
  bool Carrier() override { return UartCarrier(); }
  bool Ringing() override { return UartRinging(); }
  void PurgeInput() override { UartPurgeInput(); }
  void Hangup() override { UartHangup(); }
  int PollFd() override {
    // Cleared first, then signalled again if a character already waits, so
    // no interrupt between the test and the sleep is missed.
    const int fd = InterruptWakeFd();
    if (UartCharReady()) SignalInterruptWake();
    return fd;
  }
};

}  // namespace

ComPort& UartComPort() {
  static UartPort port;
  return port;
}

}  // namespace orv
