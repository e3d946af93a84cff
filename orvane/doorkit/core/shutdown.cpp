#include "orvane/doorkit/core/shutdown.h"

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/core/capture.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/files/node_status.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

// A call after the kit is gone returns at once, as when DoorShutdown follows DoorClose.
void ReleaseKitMemory() {
  KitRecord* kit = Kit().Kit.get();
  if (kit == nullptr) return;
  kit->StringBlock1.reset();
  kit->StringBlock2.reset();
  kit->StringBlock3.reset();
  kit->StringBlock4.reset();
  kit->Session.reset();
  ReleaseScreenSave();
  Kit().Kit.reset();
}

const Text kSquare = "\xFE ";

}  // namespace

// Code 5 gives "BBS closed with error: (5) access denied."; a code without a case, such as 7, gets
// its bare number after the colon.
Text ShutdownMessage(int code) {
  const Text number = IntToText(static_cast<int16_t>(code), 0);
  switch (code) {
    case 0:
      return {};
    case 2:
      return Text("BBS closed with error: (") + number + ") file not found.";
    case 3:
      return Text("BBS closed with error: (") + number + ") path not found.";
    case 5:
      return Text("BBS closed with error: (") + number + ") access denied.";
    case 11:
      return "Stringtable STRSx.x invalid! ";
    case 12:
      return "Use CONV.EXE to convert STR.TXT to STRSx.x !";
    case 13:
      return "Error creating directory! ";
    default:
      return Text("BBS closed with error: ") + number;
  }
}

void DoorShutdown(uint8_t exit_code, const Text& reason, bool hangup_command) {
  SessionEndBegins(reason);
  // The end is under way: a write that waits must not supervise it again.
  SetOutputWaitHook(nullptr);
  // The lock-out's own code ends as 0 does (log line, no error line), as 27 does.
  int c = exit_code == 27 || exit_code == kLockedOutExitCode ? 0 : exit_code;
  DoorSession& session = Session();
  const SystemConfigRecord& cfg = Config();

  if (c == 0 && session.SessionLogged) WriteLog(Text("BBS Closed (") + reason + ")");
  WriteNodeStatus(0, Text());

  if (cfg.BaudRate() != 0) {
    // Code 99 with NoHangup clear sends the hangup command, hangs up and then sends the off-hook
    // command; with NoHangup set it sends the off-hook command alone. A true hangup_command is
    // tested before code 100, so it drops the line there too unless NoHangup is set.
    if ((hangup_command || c == 99) && !session.NoHangup) {
      ComSend(cfg.ModemHangupCommand() + "\r\r");
      ComHangup();
    } else if (c == 100) {
      c = 0;  // the sysop left the door: the line stays up
    } else if (!session.NoHangup) {
      ComHangup();
    }
    if (c == 99) {
      ComSend(cfg.ModemOffHookCommand() + "\r");
      c = 0;
    }
  }

  TextScreen& screen = Screen();
  screen.SetMode(25);
  LocalMessageLine(PadCut(KitBanner(), 77, true));
  LocalMessageLine(Text(76, '\xC4'));
  LocalMessageLine(kSquare + "Closing Comport.");

  ComPurgeInput();
  ComClose();
  if (Drop().CaptureOn()) CloseCaptureFile();
  ReleaseKitMemory();

  if (!reason.Empty()) LocalMessageLine(kSquare + reason);
  if (c != 0) LocalMessageLine(kSquare + ShutdownMessage(c));
  // The process ends with the code it was given, not with c: 27 shows no error line, yet the
  // parent process still gets 27.
  Terminate(exit_code);
}

void DoorClose() {
  if (Drop().CaptureOn()) CloseCaptureFile();
  ReleaseKitMemory();
  ComClose();
}

}  // namespace orv
