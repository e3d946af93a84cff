#include "orvane/doorkit/supervision/output_wait.h"

#include <cstdint>

#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/output_wait.h"

namespace orv {
namespace {

// Only extended keys at the front of what the sysop typed act: ordinary keys
// are the door's input, and what follows them keeps its order behind them.
void RunWaitingHotKeys() {
  while (ConsolePeekKey(0) == 0) {
    const int scan = ConsolePeekKey(1);
    if (scan < 0 || !OutputWaitHotKey(scan)) return;
    (void)ConsoleReadKey();
    (void)ConsoleReadKey();
    (void)GetKeyHotKey(static_cast<uint8_t>(scan));
    UpdateStatusLine();
  }
}

}  // namespace

bool OutputWaitHotKey(int scan_code) {
  return scan_code >= 0 && scan_code <= 255 &&
         OutputWaitHotKeyActs(static_cast<uint8_t>(scan_code));
}

void SuperviseOutputWait() {
  ConsoleFlush();
  CheckTimeLeft();
  if (CheckSession()) RunWaitingHotKeys();
}

void InstallOutputWaitSupervision() {
  SetOutputWaitHook(SuperviseOutputWait);
}

}  // namespace orv
