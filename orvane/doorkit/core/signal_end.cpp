#include "orvane/doorkit/core/signal_end.h"

#include <csignal>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/core/capture.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/files/node_status.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

// Without a caller the sysop is the session: when the sysop's terminal goes
// away (its SIGHUP, or its end of file) nobody is left to end it. A caller's
// session goes on headless instead.
bool SysopGone() {
  return SessionBuilt() && Drop().LocalSession() && (HangupSignalled() || ConsoleLost());
}

}  // namespace

void EndSessionOnSignal() {
  int sig = PendingEndSignal();
  if (sig == 0 && SysopGone()) sig = SIGHUP;
  if (sig == 0) return;
  // The steps below write to the line too; they must not start the end again.
  static bool ending = false;
  if (ending) return;
  ending = true;
  SetOutputWaitHook(nullptr);
  const int code = 128 + sig;
  SetEndReason(EndReason::Signal);
  SessionEndBegins(Text("Ended by signal ") + IntToText(static_cast<int16_t>(sig), 0));
  // Before startup has built the session, or after DoorClose gave it back,
  // there is nothing of the session to put in order.
  if (SessionBuilt()) {
    WriteNodeStatus(0, Text());
    if (Config().BaudRate() != 0 && !Session().NoHangup) ComHangup();
    ComPurgeInput();
    ComClose();
    if (Drop().CaptureOn()) CloseCaptureFile();
    const Text how = HangupSignalled() || sig != SIGHUP
                         ? Text("\xFE Ended by signal ") + IntToText(static_cast<int16_t>(sig), 0)
                         : Text("\xFE Ended: the local console hung up");
    LocalMessageLine(how + ".");
  }
  Terminate(code);
}

}  // namespace orv
