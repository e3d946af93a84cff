#include "lastcall/run_last_callers.h"

#include "doorkit/core/shutdown.h"
#include "platform/process.h"

namespace orv {

void RunLastCallers() {
  DoorClose();
  Terminate(0);
}

}  // namespace orv
