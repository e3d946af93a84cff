/*
 * Carries out the event held in NextEvent. It sends the modem's off-hook command or hangs up as
 * the high bits ask, then picks one action from the low bits. A logoff is only flagged here:
 * CheckEventMinute, which calls this, ends the session after it has loaded the next event.
 */
#include <cstdint>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/supervision/events.h"
#include "orvane/doorkit/supervision/hardware.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

constexpr uint8_t kEventBorder = 4;  // red while an event is in hand
constexpr uint8_t kOffHook = 0x80;
constexpr uint8_t kOnHook = 0x40;
constexpr uint8_t kCallerAbsent = 0x10;
constexpr uint8_t kCallerPresent = 0x20;
// Beeping blocks supervision; a mistyped count must not hold the door for long.
constexpr int kMostBeeps = 60;

void Beep(int count) {
  if (count > kMostBeeps) count = kMostBeeps;
  for (int i = 1; i <= count; ++i) {
    DelayMs(50);
    Screen().Sound(1000);
    ConsoleBell();
    DelayMs(100);
    Screen().Sound(0);
  }
}

}  // namespace

void RunEvent() {
  SetBorderColor(kEventBorder);
  DoorSession& session = Session();
  // CheckEventMinute and LoadNextEvent compare against this time, which keeps the same event from
  // running twice in a row.
  session.LastEvent = session.NextEvent;
  const EventRecord event = session.LastEvent;
  const uint8_t f = event.flags;

  if (f & kOffHook) ComSend(Config().ModemOffHookCommand() + "\r");
  if (f & kOnHook) ComHangup();

  // The action codes share bits, so the order of the tests matters: 0x09 contains 0x08, and a
  // logoff would beep if that test came first.
  if ((f & 0x09) == 0x09) {
    session.ForcedLogoff = true;
  } else if (f & 0x08) {
    Beep(TextToInt(event.argument));
  } else if ((f & 0x06) == 0x06 && (f & kCallerPresent) && !(f & kCallerAbsent)) {
    DisplayFile(LanguageDirectory() + "\\" + event.argument);
  } else if ((f & 0x05) == 0x05 || (f & 0x04)) {
    // CD and offline program events belong to the board.
  } else {
    SetBorderColor(0);
  }
}

}  // namespace orv
