/*
 * Turns the scan code of a local extended key into an action and tells the key routine what to
 * answer. GetKeyHotKey and ChatHotKey first try the key ranges in RangeKey, for macros and status
 * pages, then look the code up in their own table through Dispatch. GetKeyHotKeyActs and
 * OutputWaitHotKeyActs search the GetKey table without running anything, so one row serves both
 * the action and the questions about it. The actions mostly change the shared session and drop
 * file records; a screen count and one chat hook are kept here.
 */
#include "orvane/doorkit/console/hot_keys.h"

#include <cstdint>

#include "orvane/doorkit/chat/chat.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/capture.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/local_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/dos/end_reason.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/dos/process.h"

namespace orv {
namespace {

// PC BIOS scan codes of the extended keys.
enum Scan : uint8_t {
  kAltQ = 16,
  kAltI = 23,
  kAltA = 30,
  kAltS = 31,
  kAltF = 33,
  kAltG = 34,
  kAltH = 35,
  kAltL = 38,
  kAltX = 45,
  kAltC = 46,
  kAltV = 47,
  kAltM = 50,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF7 = 65,
  kF10 = 68,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kDown = 80,
  kPgDn = 81,
  kShiftF1 = 84,
  kCtrlF10 = 103,
  kAlt1 = 120,
  kAlt0 = 129,
};

// Seconds added or taken by one press, so five minutes.
constexpr int32_t kTimeStep = 300;

uint32_t g_hot_key_screens = 0;
void (*g_chat_end_hook)() = nullptr;
constexpr int32_t kMostSeconds = 2147483647;

// Rows the display may use. Below 3 nothing would remain under the two status rows, and more rows
// than the screen has cannot be shown, so both cases fall back to the screen's own height.
int DisplayRows() {
  const int rows = Session().ScreenRows;
  return (rows < 3 || rows > Screen().Rows()) ? Screen().Rows() : rows;
}

// The arrow actions only raise a flag. GetKey clears all four before each key it waits for, so the
// door must look at Arrows() before it asks for the next key.
void Up() {
  Arrows().KeyUp = true;
}
void Down() {
  Arrows().KeyDown = true;
}
void Left() {
  Arrows().KeyLeft = true;
}
void Right() {
  Arrows().KeyRight = true;
}
// The table holds functions without arguments, so each LineChat number needs its own wrapper.
void ChatOne() {
  LineChat(1);
}
void ChatTwo() {
  LineChat(2);
}

void ToggleGraphics() {
  DropFileRecord& drop = Drop();
  drop.SetGraphicsMode(CallerHasAnsi() ? "ASC" : "ANS");
}

void ToggleFlagC() {
  DropFileRecord& drop = Drop();
  drop.SetFlagC(!drop.FlagC());
  // A door that hung its own record on the kit gets the switch as its pause.
  KitRecord* kit = Kit().Kit.get();
  // Copied after the switch, so PagePause gets the new value of the flag.
  if (kit != nullptr && kit->DoorLink != nullptr) kit->DoorLink->PagePause = drop.FlagC();
}

void ToggleFlagF() {
  Drop().SetFlagF(!Drop().FlagF());
}
void ToggleFlagS() {
  Drop().SetFlagS(!Drop().FlagS());
}

void ToggleFileDisplay() {
  Session().FileDisplayOff = !Session().FileDisplayOff;
  UpdateStatusLine();
}

void MoreTime() {
  DoorSession& session = Session();
  // Compares against the maximum less one step, so the sum is never formed when it would overflow:
  // 2147483400 is above 2147483347 and becomes 2147483647.
  session.SecondsAllowed = session.SecondsAllowed > kMostSeconds - kTimeStep
                               ? kMostSeconds
                               : session.SecondsAllowed + kTimeStep;
  CheckTimeLeft();
  UpdateStatusLine();
}

void LessTime() {
  DoorSession& session = Session();
  // No lower limit but the type's own: the subtraction must not wrap around
  // into a huge allowance.
  const int64_t less = static_cast<int64_t>(session.SecondsAllowed) - kTimeStep;
  // The allowance may go negative: 120 seconds become -180.
  session.SecondsAllowed = less < INT32_MIN ? INT32_MIN : static_cast<int32_t>(less);
  CheckTimeLeft();
  UpdateStatusLine();
}

void SysopHangup() {
  // Set before DoorShutdown, so the reason is already in place while the shutdown runs.
  SetEndReason(EndReason::SysopHangup);
  DoorShutdown(0, "Sysop hangup.", true);
}
void SysopExit() {
  SetEndReason(EndReason::SysopExit);
  DoorShutdown(100, "Sysop exit.", false);
}

void LockOut() {
  // Without a logged session nobody is locked out and the session goes on; the key still counts as
  // consumed.
  if (!Session().SessionLogged) return;
  LockOutCaller();
  SetEndReason(EndReason::LockedOut);
  // A host board that is not ours learns of the lock-out only by the code.
  DoorShutdown(Kit().OwnBoard ? 0 : kLockedOutExitCode, "User lockout.", true);
}

// One row of a key table. A null action means the key has no effect beyond its result.
struct HotKey {
  uint8_t scan;
  void (*action)();
  HotKeyResult result;
  // Needs no key wait and writes little: acts while the door's output waits.
  bool while_output_waits = false;
};

using R = HotKeyResult;

// Chat rows must answer kAnswerCr, since GetKeyHotKey calls the chat end hook on that result. Rows
// that leave out the last field do not act while output waits.
constexpr HotKey kGetKeyTable[] = {
    {kUp, Up, R::kAnswerZero},
    {kDown, Down, R::kAnswerZero},
    {kLeft, Left, R::kAnswerZero},
    {kRight, Right, R::kAnswerZero},
    {kF1, ChatOne, R::kAnswerCr},
    {kF2, ChatTwo, R::kAnswerCr},
    {kF3, SplitChat, R::kAnswerCr},
    {kF10, ToggleStatusDisplay, R::kKeepWaiting, true},
    {kAltA, ToggleGraphics, R::kKeepWaiting},
    {kAltI, StepStatusPage, R::kKeepWaiting, true},
    {kAltM, ToggleLineMode, R::kKeepWaiting},
    {kAltC, ToggleFlagC, R::kKeepWaiting},
    {kF7, ToggleFlagC, R::kKeepWaiting},
    {kAltV, ViewLocalFile, R::kAnswerZero},
    {kPgUp, MoreTime, R::kAnswerZero, true},
    {kPgDn, LessTime, R::kAnswerZero, true},
    {kAltF, ToggleFlagF, R::kKeepWaiting},
    {kAltG, ToggleFileDisplay, R::kKeepWaiting},
    {kAltH, SysopHangup, R::kAnswerZero, true},
    {kAltX, SysopExit, R::kAnswerZero, true},
    {kAltL, LockOut, R::kAnswerZero, true},
    {kAltQ, ToggleCapture, R::kKeepWaiting},
};

// No row answers kKeepWaiting, because GetChatKey reads one key and returns. F1 does nothing
// itself; its ESC ends the chat.
constexpr HotKey kChatTable[] = {
    {kF1, nullptr, R::kAnswerEsc},           {kF10, ToggleStatusDisplay, R::kAnswerZero},
    {kAltA, ToggleGraphics, R::kAnswerZero}, {kAltC, ToggleFlagC, R::kAnswerZero},
    {kAltF, ToggleFlagF, R::kAnswerZero},    {kAltQ, ToggleCapture, R::kAnswerZero},
    {kAltV, ViewLocalFile, R::kAnswerZero},  {kAltH, SysopHangup, R::kAnswerZero},
    {kAltX, SysopExit, R::kAnswerZero},      {kAltL, LockOut, R::kAnswerZero},
    {kPgUp, MoreTime, R::kAnswerZero},       {kPgDn, LessTime, R::kAnswerZero},
    {kAltS, ToggleFlagS, R::kAnswerZero},
};

// Macros and page keys come in ranges; true when the scan code was one.
bool RangeKey(uint8_t scan_code, HotKeyResult* result, HotKeyResult page_result) {
  // Codes 84 to 103 select macros 1 to 20: 84 - 84 + 1 is 1.
  if (scan_code >= kShiftF1 && scan_code <= kCtrlF10) {
    ++g_hot_key_screens;
    DoorWrite(Config().SysopMacro(scan_code - kShiftF1 + 1));
    *result = R::kAnswerZero;
    return true;
  }
  if (scan_code >= kAlt1 && scan_code <= kAlt0) {
    // Codes 120 to 129 select modes 1 to 10: 120 - 119 is 1. Nothing is drawn here; GetKey and
    // GetChatKey update the status line afterwards.
    Session().StatusLineMode = static_cast<uint8_t>(scan_code - (kAlt1 - 1));
    *result = page_result;
    return true;
  }
  // The result is left unset here, so a caller may read it only after true.
  return false;
}

template <size_t N>
HotKeyResult Dispatch(const HotKey (&table)[N], uint8_t scan_code) {
  for (const HotKey& key : table) {
    if (key.scan != scan_code) continue;
    if (key.action != nullptr) key.action();
    return key.result;
  }
  // A code without a row is consumed too: GetKey then returns 0 instead of waiting on.
  return R::kAnswerZero;
}

}  // namespace

void ToggleStatusDisplay() {
  DropFileRecord& drop = Drop();
  DoorSession& session = Session();
  TextScreen& screen = Screen();
  // Taken as screen positions before the window changes, because GotoXY counts from the window's
  // top. With the display switched on, screen row 10 becomes window row 8, the same cell.
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  const int rows = DisplayRows();
  if (drop.StatusDisplayOn()) {
    drop.SetStatusDisplayOn(false);
    session.LineCount = 0;
    BlankStatusRows();
    screen.Window(1, 1, TextScreen::kColumns, rows);
    screen.GotoXY(column, row);
  } else {
    drop.SetStatusDisplayOn(true);
    session.LineCount = 2;
    screen.Window(1, 3, TextScreen::kColumns, rows);
    // A cursor on the two rows that now belong to the display goes to the
    // window's top.
    screen.GotoXY(column, row > 2 ? row - 2 : 1);
    UpdateStatusLine();
  }
}

void ToggleCapture() {
  DropFileRecord& drop = Drop();
  // The flag is switched first and the file follows it, so a failed close is reported with capture
  // already marked off.
  drop.SetCaptureOn(!drop.CaptureOn());
  if (drop.CaptureOn()) {
    OpenCaptureFile(drop.DropNodeNumber(), drop.DropNodeNumber());
  } else if (const int err = CloseCaptureFile(); err != kDosOk) {
    RunError(err, Text(Kit().Capture.Path()));
  }
}

void StepStatusPage() {
  DoorSession& session = Session();
  if (session.StatusPageCycle > 5) {
    session.StatusPageCycle = 0;
    session.StatusLineMode = 1;
  } else {
    // Cycle values 0 to 5 select modes 17 to 22: 3 gives 20.
    session.StatusLineMode = static_cast<uint8_t>(session.StatusPageCycle + 17);
  }
  UpdateStatusLine();
  ++session.StatusPageCycle;
}

HotKeyResult GetKeyHotKey(uint8_t scan_code) {
  HotKeyResult result;
  if (RangeKey(scan_code, &result, R::kKeepWaiting)) return result;
  // Counted before the action: a chat may end the session inside it.
  if (scan_code == kAltV || scan_code == kF1 || scan_code == kF2 || scan_code == kF3) {
    ++g_hot_key_screens;
  }
  const HotKeyResult action = Dispatch(kGetKeyTable, scan_code);
  // Runs once the chat has returned, before GetKey hands the CR to the door.
  if (action == R::kAnswerCr && g_chat_end_hook != nullptr) g_chat_end_hook();
  return action;
}

// There is one hook; setting another replaces it.
void SetChatEndHook(void (*hook)()) {
  g_chat_end_hook = hook;
}

bool GetKeyHotKeyActs(uint8_t scan_code) {
  // The arrows have rows in the table, so they must be ruled out before the search below would
  // find them.
  if (scan_code == kUp || scan_code == kDown || scan_code == kLeft || scan_code == kRight) {
    return false;
  }
  if (scan_code >= kShiftF1 && scan_code <= kCtrlF10) return true;
  if (scan_code >= kAlt1 && scan_code <= kAlt0) return true;
  for (const HotKey& key : kGetKeyTable) {
    if (key.scan == scan_code) return true;
  }
  return false;
}

// Macro keys have no row and so answer false: they write to the door's output themselves.
bool OutputWaitHotKeyActs(uint8_t scan_code) {
  if (scan_code >= kAlt1 && scan_code <= kAlt0) return true;
  for (const HotKey& key : kGetKeyTable) {
    if (key.scan == scan_code) return key.while_output_waits;
  }
  return false;
}

uint32_t HotKeyScreens() {
  return g_hot_key_screens;
}

HotKeyResult ChatHotKey(uint8_t scan_code) {
  HotKeyResult result;
  // Page keys answer zero here, where GetKeyHotKey has them keep waiting.
  if (RangeKey(scan_code, &result, R::kAnswerZero)) return result;
  return Dispatch(kChatTable, scan_code);
}

}  // namespace orv
