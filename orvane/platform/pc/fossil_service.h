// The FOSSIL driver's service (software interrupt 14h) over the ports' lines:
// the functions doors use, answering as a FOSSIL driver does. A port answers
// the init request only when a line stands behind it.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvane/platform/line/lines.h"

namespace orv {

// The register image of one request.
struct FossilRequest {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  uint8_t AH() const { return static_cast<uint8_t>(AX >> 8); }
  uint8_t AL() const { return static_cast<uint8_t>(AX & 0xFF); }
  void SetAH(uint8_t v) { AX = static_cast<uint16_t>((AX & 0x00FF) | (v << 8)); }
  void SetAL(uint8_t v) { AX = static_cast<uint16_t>((AX & 0xFF00) | v); }
};

using FossilHandler = void (*)(FossilRequest& request);
namespace fossil_detail {
extern FossilHandler g_handler;
// Line status (AH): data waiting, room for output, output empty. Modem
// status (AL): bit 3 is always set by a FOSSIL, bit 7 is carrier detect.
constexpr uint8_t kDataReady = 0x01, kRoom = 0x20, kEmpty = 0x40;
constexpr uint8_t kAlwaysSet = 0x08, kCarrierDetect = 0x80;
inline uint16_t Status(Line* line) {
  uint8_t ah = kRoom | kEmpty;
  uint8_t al = kAlwaysSet;
  if (line->InputCount() > 0) ah |= kDataReady;
  if (line->Carrier()) al |= kCarrierDetect;
  return static_cast<uint16_t>((ah << 8) | al);
}
// Every request but the transmit one, and any request to a port without a
// line.
void Serve(FossilRequest& request);
}  // namespace fossil_detail

// Issues interrupt 14h with `request`; the answer is left in it.
inline void FossilInterrupt(FossilRequest& request) {
  fossil_detail::Serve(request);
}

// Transmit requests (01h) for one text to driver port `port`: the port's
// line is found once, and each character is one request served inline with
// no register image, since the door reads no answer to it.
class FossilTransmit {
 public:
  explicit FossilTransmit(uint16_t port)
      : port_(port), line_(fossil_detail::g_handler == nullptr ? LineForPort(port + 1) : nullptr) {}
  void Send(uint8_t c) {
    if (line_ != nullptr) {
      (void)line_->Send(c);
      return;
    }
    FossilRequest r;
    r.SetAH(0x01);
    r.SetAL(c);
    r.DX = port_;
    fossil_detail::Serve(r);
  }
  // A stand-in driver gets one request per character; the line behind a
  // port takes the text in one copy, as the block write (19h) puts it.
  void SendAll(std::string_view text) {
    if (line_ != nullptr) {
      (void)line_->SendBytes(text.data(), text.size());
      return;
    }
    for (const char c : text) Send(static_cast<uint8_t>(c));
  }

 private:
  uint16_t port_;
  Line* line_;
};

// The descriptor the line of driver port `port` (COM1 is 0) waits on, -1 when
// there is none. Queued output is written first: the door is about to wait.
int FossilPollFd(uint16_t port);
// True when a wait on that descriptor ends by itself should the caller hang
// up (a socket).
bool FossilHangupWakesPoll(uint16_t port);

// True when the line of driver port `port` has nothing left that a DTR pulse
// could hang up: it has no modem lines (lowering DTR ended the connection) or
// its carrier is gone. False for a stand-in driver, whose timing is its own.
bool FossilLineDropped(uint16_t port);


}  // namespace orv
