// The facade over the kit's UART driver: lines end in LF CR.
#include <cstring>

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
    // A line of a listing's size and its end as one text: one run through
    // the UART instead of a second for the two bytes of the end.
    constexpr size_t kOneText = 1024;
    if (bytes.size() > kOneText) {
      UartSendText(bytes);
      UartSendText("\n\r");
      return;
    }
    char line[kOneText + 2];
    std::memcpy(line, bytes.data(), bytes.size());
    line[bytes.size()] = '\n';
    line[bytes.size() + 1] = '\r';
    UartSendText(std::string_view(line, bytes.size() + 2));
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
