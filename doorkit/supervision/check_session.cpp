/*
 * Runs one round of supervision: a pending end signal first, then carrier, event, blanker and
 * ring. The local key is sampled before those checks and not read here; if one waits, its time is
 * noted and a blanked screen comes back on.
 */
#include "doorkit/comm/com.h"
#include "doorkit/core/kit.h"
#include "doorkit/core/signal_end.h"
#include "doorkit/supervision/hardware.h"
#include "doorkit/supervision/supervision.h"
#include "doorkit/supervision/supervision_steps.h"
#include "platform/console.h"
#include "util/time_text.h"

namespace orv {

bool CheckSession() {
  EndSessionOnSignal();
  const bool local_key = ConsoleKeyPressed();

  CheckCarrier();
  CheckEventMinute();
  CheckScreenBlanker();
  if (Drop().LocalSession() && ComRinging() && Config().AlertOn()) IncomingCallAlert();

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
