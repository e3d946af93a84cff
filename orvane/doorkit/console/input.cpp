#include "orvane/doorkit/console/input.h"

#include <algorithm>
#include <chrono>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/output/local_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/console_line.h"
#include "orvane/platform/dos/end_reason.h"
#include "orvane/platform/line/wait_input.h"
#include "orvane/util/clock.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr char kEsc = 27;
constexpr char kBel = 7;
constexpr char kBs = 8;
constexpr char kCr = 13;
constexpr uint8_t kFromKeyboard = 1;
constexpr uint8_t kFromCaller = 2;
constexpr int kIdleMostMinutes = 24 * 60;
// Said a minute before the idle limit ends the call, where the door asks for it.
constexpr const char* kIdleWarning =
    "@X0CStill there? Press a key, or the call ends in a minute.@X07";
constexpr int kLineMost = 255;

constexpr int16_t kPressKeyEntry = 71;
constexpr int16_t kMoreEntry = 72;
constexpr int16_t kViewFileEntry = 73;
constexpr int16_t kViewFileDoneEntry = 74;
constexpr uint8_t kPromptWidth = 78;

// A caller's ESC "[" letter: the arrow keys of an ANSI terminal.
void ReadCallerEscape() {
  if (WaitKey() != '[') return;
  switch (WaitKey()) {
    case 'A':
      Arrows().KeyUp = true;
      break;
    case 'B':
      Arrows().KeyDown = true;
      break;
    case 'C':
      Arrows().KeyRight = true;
      break;
    case 'D':
      Arrows().KeyLeft = true;
      break;
    default:
      break;
  }
}

uint8_t ReadScanCode() {
  return ConsoleReadKey();
}

bool (*g_wait_look)() = nullptr;
int g_wait_look_ms = 0;

// Until supervision or the console has something to do.
int KeyWaitMs(bool hangup_wakes) {
  int ms = SupervisionWaitMs(hangup_wakes);
  const int console = ConsoleWaitMs();
  if (console >= 0 && console < ms) ms = console;
  return g_wait_look != nullptr && g_wait_look_ms < ms ? g_wait_look_ms : ms;
}

// The sysop types the name while the caller's carrier and time are watched
// as in any wait: a caller who hangs up meanwhile ends the session.
Text ReadLocalFileName() {
  ConsoleLineEditor editor(kLineMost);
  for (;;) {
    CheckTimeLeft();
    if (CheckSession()) {
      if (editor.Take(ConsoleReadKey())) break;
      continue;
    }
    // Headless, or the terminal went away: nobody is left to type.
    if (!ConsoleDrawn()) break;
    ConsoleFlush();
    // Only the console wakes this wait: the caller's keys wait for the prompt
    // after it, and would wake it without end.
    WaitForInput(-1, ConsolePollFd(), KeyWaitMs(false));
  }
  editor.Finish();
  return editor.Line();
}

}  // namespace

ArrowFlags& Arrows() {
  static ArrowFlags flags;
  return flags;
}

void WaitForKeys() {
  // Let the sysop see the screen, then sleep until either side has input or
  // the pass is due again.
  ConsoleFlush();
  // Either side's input, or the caller's line closing, ends the sleep at once;
  // otherwise it lasts until supervision is due.
  const int line = ComPollFd();
  // A carrier look of the supervision reads what the caller sent into the
  // line's buffer, where the descriptor's poll no longer sees it.
  if (line >= 0 && ComCharReady()) return;
  WaitForInput(line, ConsolePollFd(), KeyWaitMs(line >= 0 && ComHangupWakesPoll()));
}

int WaitKeyOrWarning(IdleCount* count) {
  DoorSession& session = Session();
  for (;;) {
    const int minute = ClockNow().minute;
    if (minute != count->remembered_minute) {
      ++count->minutes;
      count->remembered_minute = minute;
      if (count->minutes > session.IdleMinutes) {
        SetEndReason(EndReason::Idle);
        DoorShutdown(0, "User timeout", true);
      }
      // A limit of one minute has no minute before it to warn in.
      if (session.IdleWarning && !count->warned && session.IdleMinutes > 1 &&
          count->minutes == session.IdleMinutes) {
        count->warned = true;
        DoorWriteLn(Text());
        DoorWriteLn(kIdleWarning);
        DoorWrite(session.PromptText + " ");
        return -1;
      }
    }
    const bool time_warned = session.TimeWarned;
    CheckTimeLeft();
    if (ComCharReady() && ComCarrier()) {
      const char key = ComReadChar();
      session.LastKeySource = kFromCaller;
      return static_cast<uint8_t>(key);
    }
    if (CheckSession()) {
      const char key = static_cast<char>(ConsoleReadKey());
      session.LastKeySource = kFromKeyboard;
      return static_cast<uint8_t>(key);
    }
    if (session.TimeWarned && !time_warned) return -1;
    if (g_wait_look != nullptr && g_wait_look()) return -1;
    WaitForKeys();
  }
}

void SetKeyWaitLook(bool (*look)(), int every_ms) {
  g_wait_look = look;
  g_wait_look_ms = every_ms;
}

char WaitKey() {
  IdleCount count;
  for (;;) {
    const int key = WaitKeyOrWarning(&count);
    if (key >= 0) return static_cast<char>(key);
  }
}

void SetIdleLimit(int minutes, bool warning) {
  Session().IdleMinutes = static_cast<int16_t>(std::clamp(minutes, 1, kIdleMostMinutes));
  Session().IdleWarning = warning;
}

char GetKey() {
  Session().LineCount = 1;
  char key = 0;
  bool finished = false;
  while (!finished) {
    Arrows() = ArrowFlags{};
    key = WaitKey();
    finished = true;
    if (Session().LastKeySource == kFromCaller && key == kEsc) {
      ReadCallerEscape();
      key = 0;
    } else if (Session().LastKeySource == kFromKeyboard && key == 0) {
      const HotKeyResult result = GetKeyHotKey(ReadScanCode());
      UpdateStatusLine();
      finished = result != HotKeyResult::kKeepWaiting;
      key = result == HotKeyResult::kAnswerCr ? kCr : 0;
    }
    if (key == kEsc || key == kBel) key = 0;
  }
  return key;
}

char GetChatKey() {
  Session().LineCount = 1;
  // The sysop's key first: WaitKey would serve a waiting caller byte first
  // and leave the sysop's key queued. It goes through the supervision WaitKey
  // runs on its way to a key, or a chat where only the sysop types would
  // outlive the caller's time.
  char key = 0;
  CheckTimeLeft();
  if (CheckSession()) {
    key = static_cast<char>(ConsoleReadKey());
    Session().LastKeySource = kFromKeyboard;
  } else {
    key = WaitKey();
  }
  if (Session().LastKeySource == kFromKeyboard && key == 0) {
    const HotKeyResult result = ChatHotKey(ReadScanCode());
    UpdateStatusLine();
    key = result == HotKeyResult::kAnswerEsc ? kEsc : 0;
  }
  return key;
}

int WaitCallerByte(int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (!ComCarrier()) return -1;
    if (ComCharReady()) return static_cast<uint8_t>(ComReadChar());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return -1;
    WaitForInput(ComPollFd(), -1, static_cast<int>(left));
  }
}

Text ReadLine(int16_t max_length) {
  // A text holds at most 255 characters: beyond that nothing is echoed that
  // the answer would not hold.
  const int most = max_length > kLineMost ? kLineMost : max_length;
  Text text;
  int position = 1;
  char key = 0;
  while (key != kCr) {
    key = GetKey();
    if (key == 0 || key == kCr) continue;
    if (key == kBs) {
      --position;
      if (position < 1) {
        position = 1;
        continue;
      }
      DoorWriteRaw("\b");
      DoorWriteRaw(" ");
      DoorWriteRaw("\b");
      text.DropLast(1);
      continue;
    }
    if (position > most) {
      position = most + 1;
      continue;
    }
    text += key;
    DoorWriteRaw(Text(1, key));
    ++position;
  }
  return text;
}

void EraseLeft(uint8_t n) {
  CursorBack(n);
  DoorWriteRaw(Text(n, ' '));
  CursorBack(n);
}

void PressKeyPrompt() {
  // A prompt code in the prompt's own text (a damaged string base) would
  // call for the prompt again, without end; while it is written it adds none.
  static bool writing = false;
  if (writing) return;
  struct Writing {
    Writing() { writing = true; }
    ~Writing() { writing = false; }
  };
  {
    const Writing scope;
    DoorWrite(StringBaseEntry(kPressKeyEntry) + " ");
  }
  GetKey();
  EraseLeft(kPromptWidth);
}

void MorePrompt() {
  DoorWrite(StringBaseEntry(kMoreEntry) + " ");
  const Text answer = UpperCase(ReadLine(2));
  EraseLeft(kPromptWidth);
  if (answer == "NS") {
    Session().PagePause = false;
  } else if (answer == "N") {
    Session().StopDisplay = true;
  }
}

void ViewLocalFile() {
  DoorWriteLn(StringBaseEntry(kViewFileEntry));
  SaveScreen();
  LocalWriteCodes("@X07Enter local filename to view:");
  const bool had_terminal = !ConsoleLost();
  const Text name = ReadLocalFileName();
  RestoreScreen();
  DoorWriteLn(StringBaseEntry(kViewFileDoneEntry));
  // A name cut off by the terminal going away was never chosen.
  if (had_terminal && ConsoleLost()) return;
  Session().PagePause = true;
  DisplayFile(name);
  PressKeyPrompt();
}

}  // namespace orv
