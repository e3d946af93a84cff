/*
 * Runs the key loop that both kinds of chat share and keeps their records. A chat calls
 * ChatStarted, holds on to the time it returns, runs RunChatPasses with its two callbacks, and
 * gives that time to ChatEnded, which adds the length to the drop-file record.
 */
#include "orvane/doorkit/chat/chat_pass.h"

#include <cstdint>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/files/node_status.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

constexpr int16_t kSysopColourEntry = 10;
constexpr int16_t kCallerColourEntry = 11;
constexpr uint8_t kChattingStatus = 17;
constexpr int32_t kMostSeconds = 2147483647;

}  // namespace

Text ChatColourPrefix(ChatSide side) {
  return NthWord(StringBaseEntry(side == ChatSide::kSysop ? kSysopColourEntry : kCallerColourEntry),
                 1);
}

bool IsChatCharacter(char c) {
  // The cast matters where char is signed: bytes from 128 up would be negative and fail the test.
  return static_cast<uint8_t>(c) >= 32 || c == kChatCr || c == kChatBs;
}

bool CallerChatKey(char* key) {
  // WaitKey is called only once a character is ready, so a pass does not stop here; on false, *key
  // is left as it was.
  if (Drop().LocalSession() || !ComCharReady()) return false;
  *key = WaitKey();
  return true;
}

void RunChatPasses(const std::function<bool()>& sysop_key,
                   const std::function<void(char)>& caller_char) {
  bool ending = false;
  while (!ending) {
    bool had_key = false;
    const bool local_key = CheckSession();
    // Nobody is left to press ESC: the chat ends, the session goes on.
    if (ConsoleLost() && !local_key) break;
    if (local_key) {
      had_key = true;
      // A true answer does not leave the loop at once: the caller's key of this pass is still
      // handled below.
      ending = sysop_key();
    }
    char key = 0;
    if (CallerChatKey(&key)) {
      had_key = true;
      // An ignored key still counts as had_key, so the next pass follows without a sleep and
      // drains the input.
      if (IsChatCharacter(key)) caller_char(key);
    }
    if (!had_key) WaitForKeys();
  }
}

int ChatWordCount(const Text& line) {
  int words = 0;
  while (!NthWord(line, words + 1).Empty()) ++words;
  return words;
}

Text ChatStarted(const Text& log_line) {
  WriteLog(log_line);
  const Text start = TimeText();
  WriteNodeStatus(kChattingStatus, "");
  return start;
}

void ChatEnded(const Text& log_line, const Text& start) {
  Session().PagePause = true;
  AddChatSeconds(SecondsBetween(start, TimeText()));
  WriteLog(log_line);
}

void ChatLanguageCheck() {
  const int language = Drop().LanguageNumber();
  if (language < 1 || language > 5) Drop().SetLanguageNumber(1);
}

void AddChatSeconds(int32_t seconds) {
  DropFileRecord& drop = Drop();
  // The record comes from the board: a sum past the type's range stays at
  // its top rather than wrapping negative.
  const int64_t sum = static_cast<int64_t>(drop.ChatSeconds()) + seconds;
  // With 2147483600 stored, a chat of 100 seconds gives 2147483647.
  drop.SetChatSeconds(sum > kMostSeconds ? kMostSeconds : static_cast<int32_t>(sum));
  if (seconds > drop.LongestChatSeconds()) drop.SetLongestChatSeconds(seconds);
}

}  // namespace orv
