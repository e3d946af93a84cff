/*
 * Runs one supervision pass: end signals, carrier, events, blanker and ring alert, then wakes a
 * blanked screen if a local key was waiting when the pass began.
 */
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/signal_end.h"
#include "orvane/doorkit/supervision/hardware.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/doorkit/supervision/supervision_steps.h"
#include "orvane/platform/console/console.h"
#include "orvane/util/time_text.h"

namespace orv {

bool CheckSession() {
  EndSessionOnSignal();
  const bool local_key = ConsoleKeyPressed();

  CheckCarrier();
  CheckEventMinute();
  CheckScreenBlanker();
  if (Drop().LocalSession() && ComRinging() && Config().AlertOn()) IncomingCallAlert();

  // Comes after the blanker step, so a pass that blanks the screen with a key waiting lights it
  // again at once.
  if (local_key) {
    DoorSession& session = Session();
    session.LastLocalKey = TimeText();
    if (session.ScreenBlanked) {
      ScreenOn();
      session.ScreenBlanked = false;
    }
  }
  return local_key;
}

}  // namespace orv
