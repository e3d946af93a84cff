// The facade over the FOSSIL driver: lines end in CR LF.
#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/comm/fossil_driver.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/pc/fossil_service.h"

namespace orv {
namespace {

// Read from the settings on each call, so the port object itself holds no state.
uint8_t Port() {
  return Config().PortNumber();
}

class FossilPort final : public ComPort {
 public:
  void Open() override {
    const SystemConfigRecord& c = Config();
    FossilInit(Port());
    FossilSetLine(Port(), static_cast<uint16_t>(c.BaudRate()), c.DataBits(), c.Parity(),
                  c.StopBits());
  }
  void Close() override {}  // the driver stays initialised for the board
  void Send(const Text& text) override { FossilSendText(Port(), text); }
  void SendLn(const Text& text) override { FossilSendLine(Port(), text); }
  void SendLineBytes(std::string_view bytes) override {
    FossilTransmit transmit(static_cast<uint16_t>(Port() - 1));
    transmit.SendAll(bytes);
    transmit.Send('\r');
    transmit.Send('\n');
  }
  bool CharReady() override { return FossilCharReady(Port()); }
  char ReadChar() override { return FossilReadChar(Port()); }
  bool Carrier() override { return FossilCarrier(Port()); }
  bool Ringing() override { return FossilRinging(Port()); }
  void PurgeInput() override { FossilFlushOutput(Port()); }
  void Hangup() override { (void)FossilHangup(Port()); }
  int PollFd() override { return FossilPollFd(static_cast<uint16_t>(Port() - 1)); }
  bool HangupWakesPoll() override {
    return FossilHangupWakesPoll(static_cast<uint16_t>(Port() - 1));
  }
};

}  // namespace

ComPort& FossilComPort() {
  // Built at the first call and kept until the program ends; callers borrow the reference.
  static FossilPort port;
  return port;
}

}  // namespace orv
