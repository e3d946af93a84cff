#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/supervision/events.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/doorkit/supervision/supervision_steps.h"
#include "orvane/platform/dos/end_reason.h"
#include "orvane/util/clock.h"
#include "orvane/util/time_text.h"

namespace orv {

void CheckCarrier() {
  // No port, or the sysop at the keyboard: there is no carrier to lose.
  if (Config().BaudRate() == 0 || Drop().LocalSession()) return;
  if (!Session().CarrierWatch || ComCarrier()) return;
  Drop().SetCarrierLost(true);
  SetEndReason(EndReason::CarrierLost);
  DoorShutdown(0, "Lost carrier", true);
}

void CheckEventMinute() {
  // One reading of the clock, so the minute and its HH:MM always agree.
  const ClockTime now = ClockNow();
  DoorSession& session = Session();
  if (now.minute == session.LastMinute) return;

  const Text minute_text = ShortTimeText(now);
  if (session.NextEvent.time == minute_text &&
      !(session.LastEvent.time == session.NextEvent.time)) {
    RunEvent();
    LoadNextEvent();
    UpdateStatusLine();
    if (Session().ForcedLogoff) {
      DisplayFile(LanguageDirectory() + "\\LOGOFF");
      SetEndReason(EndReason::ForcedLogoff);
      DoorShutdown(0, "Forced logoff", true);
    }
  }
  Session().LastMinute = static_cast<int16_t>(now.minute);
}

}  // namespace orv
