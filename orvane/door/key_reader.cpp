#include "orvane/door/key_reader.h"

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "orvane/door/control_chars.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/door/key_sequence.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/terminal_probe.h"
#include "orvane/platform/console/console.h"
#include "orvane/door/testing.h"

namespace orv::api {
namespace {

using Code = Key::Code;

using namespace control;  // NOLINT
constexpr uint8_t kFromKeyboard = 1;
constexpr uint8_t kFromCaller = 2;
// The rest of a sequence comes with its ESC; a caller's own ESC key is not
// followed by anything this soon.
constexpr int kSequenceMs = 250;

// Caller bytes read ahead of the door's keys (past the end of a sequence, or
// during a probe of the terminal): the next keys start there.
std::deque<uint8_t> g_caller_ahead;
constexpr size_t kMostCallerAhead = 16384;
// The sysop's keys taken while the door slept or paged; a key held down for
// the whole of a long sleep is not worth more than this.
std::deque<Key> g_sysop_ahead;
constexpr size_t kMostSysopAhead = 256;
bool g_caller_last = false;
// Kept across the waits a warning interrupts: only a key starts it again.
IdleCount g_idle;
bool (*g_look)() = nullptr;
int g_look_ms = 0;

// The look only while the API's own wait sleeps.
struct LookScope {
  LookScope() { SetKeyWaitLook(g_look, g_look_ms); }
  ~LookScope() { SetKeyWaitLook(nullptr, 0); }
};

std::vector<std::function<void()>>& ChatEndHandlers() {
  static std::vector<std::function<void()>> handlers;
  return handlers;
}

// A handler that waits for keys may see another chat: it does not run itself
// again from inside.
void RunChatEndHandlers() {
  static bool running = false;
  if (running) return;
  struct Running {
    Running() { running = true; }
    ~Running() { running = false; }
  } scope;
  for (const auto& fn : ChatEndHandlers()) fn();
}

// The caller's next byte: one read ahead first, else from the line within
// `timeout_ms`; -1 when none comes.
int NextCallerByte(int timeout_ms) {
  if (!g_caller_ahead.empty()) {
    const int byte = g_caller_ahead.front();
    g_caller_ahead.pop_front();
    return byte;
  }
  return timeout_ms > 0 ? WaitCallerByte(timeout_ms) : -1;
}

// A byte read past the end of a sequence starts the next key.
void HoldCallerByte(int byte) {
  g_caller_ahead.push_front(static_cast<uint8_t>(byte));
}

// The local keyboard's extended keys by BIOS scan code.
std::optional<Code> ScanKey(uint8_t scan) {
  switch (scan) {
    case 72:
      return Code::Up;
    case 80:
      return Code::Down;
    case 75:
      return Code::Left;
    case 77:
      return Code::Right;
    case 71:
      return Code::Home;
    case 79:
      return Code::End;
    case 73:
      return Code::PgUp;
    case 81:
      return Code::PgDn;
    case 82:
      return Code::Ins;
    case 83:
      return Code::Del;
    case 133:
      return Code::F11;
    case 134:
      return Code::F12;
    default:
      if (scan >= 59 && scan <= 68)
        return static_cast<Code>(static_cast<int>(Code::F1) + scan - 59);
      return std::nullopt;
  }
}

Key CharKey(char c, bool from_sysop) {
  Key key;
  key.ch = c;
  key.from_sysop = from_sysop;
  return key;
}

// The caller's key that starts with `first`: a lone ESC is a key of its own,
// a sequence is one named key, a sequence that is no key is dropped, and so
// is a reply of the terminal to a probe that came after the probe gave up.
std::optional<Key> CallerKey(char first) {
  if (first != kEsc) return CharKey(first, false);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSequenceMs);
  std::string after;
  bool maybe_reply = ProbeReplyAwaited();
  bool too_long = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    const int byte = NextCallerByte(static_cast<int>(left));
    if (byte < 0) {
      // Cut off: a partial sequence is dropped, a lone ESC kept.
      if (after.empty()) return CharKey(kEsc, false);
      return std::nullopt;
    }
    if (!maybe_reply && (too_long || after.size() >= kMostSequence)) {
      // Too long for any key: the rest of it goes with it, as far as it
      // comes in time.
      if (byte >= 0x20 && byte <= 0x3F) continue;
      if (byte < 0x40 || byte > 0x7E) HoldCallerByte(byte);
      return std::nullopt;
    }
    after += static_cast<char>(byte);
    if (maybe_reply) {
      const ReplyStep reply = ReadProbeReply(after);
      if (reply.state == ReplyState::Incomplete) continue;
      if (reply.state != ReplyState::NotReply && TakeLateProbeReply(reply)) return std::nullopt;
      maybe_reply = false;
      if (after.size() > kMostSequence) {
        // What looked like a reply grew past any key.
        if (byte >= 0x20 && byte <= 0x3F) {
          too_long = true;
          continue;
        }
        if (byte < 0x40 || byte > 0x7E) HoldCallerByte(byte);
        return std::nullopt;
      }
    }
    const SequenceStep step = ReadSequence(after);
    switch (step.state) {
      case SequenceState::Incomplete:
        continue;
      case SequenceState::Complete: {
        Key key;
        key.code = step.code;
        return key;
      }
      case SequenceState::NotSequence:
        HoldCallerByte(byte);
        return CharKey(kEsc, false);
      case SequenceState::Broken:
        HoldCallerByte(byte);
        return std::nullopt;
      case SequenceState::Unknown:
        return std::nullopt;
    }
  }
}

// A local key: an ordinary key is a character; an extended key is a named
// key unless it is one of the sysop's hot keys, which acts as in GetKey.
KeyEvent SysopKey(char first) {
  KeyEvent event;
  if (first != 0) {
    event.key = CharKey(first, true);
    return event;
  }
  const uint8_t scan = ConsoleReadKey();
  const std::optional<Code> code = ScanKey(scan);
  if (code && !GetKeyHotKeyActs(scan)) {
    Key key;
    key.code = *code;
    key.from_sysop = true;
    event.key = key;
    return event;
  }
  const HotKeyResult result = GetKeyHotKey(scan);
  UpdateStatusLine();
  // The CR the kit answers after a chat was typed by nobody.
  event.chat = result == HotKeyResult::kAnswerCr;
  return event;
}

KeyEvent NextKeyEvent(bool wait) {
  DoorSession& session = Session();
  if (!g_sysop_ahead.empty()) {
    KeyEvent event{g_sysop_ahead.front()};
    g_sysop_ahead.pop_front();
    g_idle = {};
    session.LineCount = 1;
    session.LastKeySource = kFromKeyboard;
    return event;
  }
  if (!g_caller_ahead.empty()) {
    const char first = static_cast<char>(g_caller_ahead.front());
    g_caller_ahead.pop_front();
    g_idle = {};
    session.LineCount = 1;
    session.LastKeySource = kFromCaller;
    return {CallerKey(first)};
  }
  // After a caller's key a waiting local key goes first: a caller who floods
  // the line must not keep the sysop's hot keys (Alt-H) from him.
  bool local_turn = false;
  if (g_caller_last) {
    CheckTimeLeft();
    local_turn = CheckSession();
  }
  char first = 0;
  if (local_turn) {
    first = static_cast<char>(ConsoleReadKey());
    session.LastKeySource = kFromKeyboard;
  } else if (wait) {
    const LookScope look;
    const int key = WaitKeyOrWarning(&g_idle);
    if (key < 0) {
      KeyEvent event;
      event.warned = true;
      return event;
    }
    first = static_cast<char>(key);
  } else {
    CheckTimeLeft();
    if (ComCharReady() && ComCarrier()) {
      first = ComReadChar();
      session.LastKeySource = kFromCaller;
    } else if (CheckSession()) {
      first = static_cast<char>(ConsoleReadKey());
      session.LastKeySource = kFromKeyboard;
    } else {
      return {};
    }
  }
  // A key starts the page count again, as in GetKey; a look that found none
  // must not (a file shown between looks would never pause).
  session.LineCount = 1;
  g_idle = {};
  g_caller_last = session.LastKeySource == kFromCaller;
  if (g_caller_last) return {CallerKey(first)};
  return SysopKey(first);
}

}  // namespace

KeyEvent ReadKeyEvent(bool wait) {
  const KeyEvent event = NextKeyEvent(wait);
  // Messages shown over a widget stay until the caller's next key.
  if (event.key || event.chat) screen::PutBackUnderMessages();
  return event;
}

void ReturnCallerBytes(std::string_view bytes) {
  for (char c : bytes) {
    // No more than a line holds: a flood drops the rest, as an overrun would.
    if (g_caller_ahead.size() >= kMostCallerAhead) return;
    g_caller_ahead.push_back(static_cast<uint8_t>(c));
  }
}

bool TakeLocalKeyForLater() {
  const char first = static_cast<char>(ConsoleReadKey());
  Session().LastKeySource = kFromKeyboard;
  const KeyEvent event = SysopKey(first);
  if (event.chat) return true;
  if (event.key && g_sysop_ahead.size() < kMostSysopAhead) g_sysop_ahead.push_back(*event.key);
  return false;
}

void SetKeyEventLook(bool (*look)(), int every_ms) {
  g_look = look;
  g_look_ms = every_ms;
}

void AddOnChatEnd(std::function<void()> fn) {
  if (!fn) return;
  ChatEndHandlers().push_back(std::move(fn));
  SetChatEndHook(RunChatEndHandlers);
}

void ResetKeyReaderForTests() {
  g_caller_ahead.clear();
  g_sysop_ahead.clear();
  g_caller_last = false;
  g_idle = {};
  ChatEndHandlers().clear();
  SetChatEndHook(nullptr);
  screen::ForgetMessageRowsForTests();
}

}  // namespace orv::api
