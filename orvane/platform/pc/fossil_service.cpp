/*
 * Answers a request by the function number in AH on the line of port DX + 1, leaving the answer in
 * the same registers. Serve chooses between an installed handler, which takes everything it gets,
 * the line, and fixed answers for a port without one. Receive, status and peek flush queued output
 * before they pump the line, so that a prompt goes out before the door looks for the reply.
 */
#include "orvane/platform/pc/fossil_service.h"

namespace orv {
namespace {

constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kMaxFunction = 0x1B;
constexpr uint8_t kRevision = 5;
constexpr uint8_t kTimedOut = 0x80;

using fossil_detail::g_handler;
using fossil_detail::Status;

int RateFor(uint8_t bits) {
  static constexpr int kRates[8] = {19200, 150, 300, 600, 1200, 2400, 4800, 9600};
  return kRates[bits >> 5];
}

// Receive with wait; a lost line answers with the time-out bit instead of
// waiting for ever.
void Receive(Line* line, FossilRequest& r) {
  line->Flush();
  for (;;) {
    line->Pump();
    // Read before the carrier is checked, so bytes that came in ahead of a hang-up are still
    // handed over.
    const int b = line->ReadByte();
    if (b >= 0) {
      r.AX = static_cast<uint16_t>(b);
      return;
    }
    if (!line->Carrier()) {
      r.AX = static_cast<uint16_t>(kTimedOut << 8);
      return;
    }
    line->WaitReadable(100);
  }
}

// Transmit (01h) never comes here: FossilInterrupt serves it inline.
void ServeLine(Line* line, FossilRequest& r) {
  switch (r.AH()) {
    case 0x00: {
      // For example, 0xE3 gives 9600 from the top three bits (7), 5 + 3 = 8 data bits, parity N
      // and 1 stop bit.
      const uint8_t p = r.AL();
      static constexpr char kParity[4] = {'N', 'O', 'N', 'E'};
      line->SetParams(RateFor(p), 5 + (p & 0x03), kParity[(p >> 3) & 0x03], (p & 0x04) ? 2 : 1);
      r.AX = Status(line);
      return;
    }
    case 0x02:
      Receive(line, r);
      return;
    case 0x03:
      line->Flush();
      line->Pump();
      r.AX = Status(line);
      return;
    case 0x04:
      line->SetDtr(true);
      r.AX = kSignature;
      r.BX = static_cast<uint16_t>((kRevision << 8) | kMaxFunction);
      return;
    case 0x06:
      line->SetDtr(r.AL() != 0);
      return;
    case 0x08:
      line->Flush();
      return;
    case 0x0C: {
      line->Flush();
      line->Pump();
      const int b = line->PeekByte();
      // A byte leaves AH zero, so 0xFFFF cannot be mistaken for one.
      r.AX = b < 0 ? 0xFFFF : static_cast<uint16_t>(b);
      return;
    }
    default:
      return;  // not offered: registers left as they came
  }
}

// No line behind the port: no driver answers for it.
void ServeNoLine(FossilRequest& r) {
  switch (r.AH()) {
    case 0x02:
      r.AX = static_cast<uint16_t>(kTimedOut << 8);
      return;
    case 0x03:
      r.AX = 0;
      return;
    case 0x0C:
      r.AX = 0xFFFF;
      return;
    // Init (04h) ends here too: AH keeps its 04h, so the door finds no 0x1954 in AX and can tell
    // that no driver answers.
    default:
      return;
  }
}

}  // namespace

FossilHandler fossil_detail::g_handler = nullptr;

void fossil_detail::Serve(FossilRequest& request) {
  if (g_handler != nullptr) {
    g_handler(request);
    return;
  }
  Line* line = LineForPort(request.DX + 1);
  if (line == nullptr) {
    ServeNoLine(request);
  } else {
    ServeLine(line, request);
  }
}

int FossilPollFd(uint16_t port) {
  if (g_handler != nullptr) return -1;
  Line* line = LineForPort(port + 1);
  if (line == nullptr) return -1;
  line->Flush();
  return line->PollFd();
}

bool FossilLineDropped(uint16_t port) {
  if (g_handler != nullptr) return false;
  Line* line = LineForPort(port + 1);
  // A port without a line counts as dropped, so nobody waits on it.
  return line == nullptr || !line->HasModemLines() || !line->Carrier();
}

void SetFossilHandlerForTests(FossilHandler handler) {
  g_handler = handler;
}

}  // namespace orv
