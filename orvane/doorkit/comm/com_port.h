// The driver behind the port facade: one implementation per driver, chosen
// once when the port opens.
#pragma once

#include <string_view>

#include "orvane/util/text.h"

namespace orv {

class ComPort {
 public:
  virtual ~ComPort() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Send(const Text& text) = 0;
  virtual void SendLn(const Text& text) = 0;
  // A line's bytes of any length, then the driver's line end.
  virtual void SendLineBytes(std::string_view bytes) = 0;
  virtual bool CharReady() = 0;
  virtual char ReadChar() = 0;
  virtual bool Carrier() = 0;
  virtual bool Ringing() = 0;
  virtual void PurgeInput() = 0;
  virtual void Hangup() = 0;
  virtual int PollFd() = 0;
  // True when a wait on PollFd ends by itself at a hang-up, so that it need
  // not wake to look at the carrier.
  virtual bool HangupWakesPoll() { return false; }
};

ComPort& FossilComPort();
ComPort& UartComPort();

// The port of the node's settings: nullptr with a rate of 0 or an unknown
// driver type.
ComPort* ChooseComPort();

}  // namespace orv
