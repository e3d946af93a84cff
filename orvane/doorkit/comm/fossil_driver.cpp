#include "orvane/doorkit/comm/fossil_driver.h"

#include <string>

#include "orvane/doorkit/core/startup_log.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr uint16_t kSignature = 0x1954;

// Each request is a fresh register image, answered in place; held by the
// caller, so that one per character sent can stay in registers.
FossilRequest Issue(uint8_t function, uint8_t port, uint8_t argument = 0) {
  FossilRequest r;
  r.SetAH(function);
  r.SetAL(argument);
  // Port 1 goes out as 0; a port of 0 would wrap to 65535, so callers must pass at least 1.
  r.DX = static_cast<uint16_t>(port - 1);
  FossilInterrupt(r);
  return r;
}

uint8_t RateBits(uint16_t rate) {
  switch (rate) {
    case 150:
      return 1;
    case 300:
      return 2;
    case 600:
      return 3;
    case 1200:
      return 4;
    case 2400:
      return 5;
    case 4800:
      return 6;
    case 9600:
      return 7;
    default:
      return 0;  // 19200 in a revision 5 driver
  }
}

[[noreturn]] void DriverMissing(uint8_t port) {
  TextScreen& screen = Screen();
  screen.SetMode(25);
  const Text lines[] = {PadCut("ORVANE BBS System v1.0", 76, true), Text(76, '\xC4'),
                        Text("\xFE BBS closed with errors."),
                        Text("\xFE Fossil driver is not loaded.")};
  for (const Text& line : lines) {
    screen.WriteLn(line);
    StandardOutputLine(line);
  }
  const std::string note = "Fossil driver is not loaded: no line for port " +
                           std::to_string(port) + "; set " + LineSettingName(port) +
                           " to stdio, fd:N, tty:PATH or tcp:HOST:PORT";
  SysopNote(note);
  // The door did not start: the sysop's log says why, the line's reason first.
  if (!LastLineOpenFault().empty()) LogStartupFault(LastLineOpenFault());
  LogStartupFault(note);
  Terminate(1);
}

}  // namespace

void FossilInit(uint8_t port) {
  if (Issue(0x04, port).AX != kSignature) DriverMissing(port);
}

// The rate code fills bits 5 to 7, with parity, stop bits and word length below it. For 2400 baud,
// 8 data bits, parity N and 1 stop bit, 5 << 5 gives 0xA0 and 8 - 5 adds 3, making 0xA3. Other
// parity letters set no bits, and a word length outside 5 to 8 leaves its bits 0, the same as 5.
uint8_t FossilLineByte(uint16_t rate, uint8_t data_bits, char parity, uint8_t stop_bits) {
  uint8_t b = static_cast<uint8_t>(RateBits(rate) << 5);
  if (parity == 'O' || parity == 'o') b |= 0x08;
  if (parity == 'E' || parity == 'e') b |= 0x18;
  if (stop_bits == 2) b |= 0x04;
  if (data_bits >= 5 && data_bits <= 8) b |= static_cast<uint8_t>(data_bits - 5);
  return b;
}

void FossilSetLine(uint8_t port, uint16_t rate, uint8_t data_bits, char parity, uint8_t stop_bits) {
  // Without this test a rate of 0 would get rate code 0, which is also the code for 19200.
  if (rate == 0) return;
  Issue(0x00, port, FossilLineByte(rate, data_bits, parity, stop_bits));
}

void FossilSendChar(uint8_t port, char c) {
  Issue(0x01, port, static_cast<uint8_t>(c));
}

char FossilReadChar(uint8_t port) {
  return static_cast<char>(Issue(0x02, port).AL());
}

bool FossilCarrier(uint8_t port) {
  return Issue(0x03, port).AL() & 0x80;
}

void FossilSetDtr(uint8_t port, bool raise) {
  Issue(0x06, port, raise ? 1 : 0);
}

void FossilFlushOutput(uint8_t port) {
  Issue(0x08, port);
}

bool FossilCharReady(uint8_t port) {
  return Issue(0x0C, port).AX != 0xFFFF;
}

bool FossilRinging(uint8_t port) {
  const FossilRequest r = Issue(0x0C, port);
  return r.AX != 0xFFFF && r.AL() == 13;
}

void FossilSendText(uint8_t port, const Text& text) {
  FossilTransmit transmit(static_cast<uint16_t>(port - 1));
  transmit.SendAll(text.View());
}

void FossilSendLine(uint8_t port, const Text& text) {
  FossilTransmit transmit(static_cast<uint16_t>(port - 1));
  transmit.SendAll(text.View());
  transmit.Send('\r');
  transmit.Send('\n');
}

bool FossilHangup(uint8_t port) {
  FossilSetDtr(port, false);
  // The pulse is for a modem; a line it already ended needs no waiting.
  if (!FossilLineDropped(static_cast<uint16_t>(port - 1))) DelayMs(600);
  FossilSetDtr(port, true);
  if (FossilCarrier(port)) {
    // Carrier outlived the DTR drop, so the modem is told by command instead. The silence after
    // +++ lets it enter command mode before ATH0 arrives. Each attempt waits 6 seconds, so three
    // failures hold the caller for 18.
    for (int attempt = 0; attempt < 3; ++attempt) {
      FossilSendText(port, "+++");
      DelayMs(3000);
      FossilSendLine(port, "ATH0");
      DelayMs(3000);
      if (!FossilCarrier(port)) break;
    }
  }
  return !FossilCarrier(port);
}

}  // namespace orv
