#include "doorkit/core/signal_end.h"

#include "doorkit/comm/com.h"
#include "doorkit/core/capture.h"
#include "doorkit/core/kit.h"
#include "doorkit/files/node_status.h"
#include "platform/console.h"
#include "platform/output_wait.h"
#include "platform/process.h"
#include "util/numbers.h"

namespace orv {

void EndSessionOnSignal() {
  const int sig = PendingEndSignal();
  if (sig == 0) return;
  // The steps below write to the line too; they must not start the end again.
  static bool ending = false;
  if (ending) return;
  ending = true;
  SetOutputWaitHook(nullptr);
  const int code = 128 + sig;
  // Before startup has built the session, or after DoorClose gave it back,
  // there is nothing of the session to put in order.
  if (Kit().Kit != nullptr && Kit().Kit->Session != nullptr) {
    WriteNodeStatus(0, Text());
    if (Config().BaudRate() != 0 && !Session().NoHangup) ComHangup();
    ComPurgeInput();
    ComClose();
    if (Drop().CaptureOn()) CloseCaptureFile();
    LocalMessageLine(Text("\xFE Ended by signal ") + IntToText(static_cast<int16_t>(sig), 0) + ".");
  }
  Terminate(code);
}

}  // namespace orv
