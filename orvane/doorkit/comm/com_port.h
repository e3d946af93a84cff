// The driver behind the port facade: one implementation per driver, chosen
// once when the port opens.
#pragma once

#include "orvane/util/text.h"

namespace orv {

class ComPort {
 public:
  virtual ~ComPort() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Send(const Text& text) = 0;
  virtual void SendLn(const Text& text) = 0;
  virtual bool CharReady() = 0;
  virtual char ReadChar() = 0;
  virtual bool Carrier() = 0;
  virtual bool Ringing() = 0;
  virtual void PurgeInput() = 0;
  virtual void Hangup() = 0;
  virtual int PollFd() = 0;
};

ComPort& FossilComPort();
ComPort& UartComPort();

// The port of the node's settings: nullptr with a rate of 0 or an unknown
// driver type.
ComPort* ChooseComPort();
// For tests: forgets the port chosen at open.
void ComResetForTests();

}  // namespace orv
