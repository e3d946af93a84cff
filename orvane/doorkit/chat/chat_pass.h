// What line chat and split chat share: the two sides, their colours, the
// caller's key of a pass, and the bookkeeping at a chat's start and end.
#pragma once

#include <functional>

#include "orvane/util/text.h"

namespace orv {

enum class ChatSide { kSysop, kCaller };

// The keys the chats act on.
constexpr char kChatEsc = 27;
constexpr char kChatCr = 13;
constexpr char kChatBs = 8;

// The first word of the side's colour text in the string base.
Text ChatColourPrefix(ChatSide side);
// Printable characters (8-bit ones too), CR and BS are typed; the rest is
// ignored.
bool IsChatCharacter(char c);
// The caller's key of this pass, when one waits and the session has a
// caller; false otherwise.
bool CallerChatKey(char* key);
// The passes of one chat until `sysop_key` answers true or the sysop's
// terminal goes away (the chat ends). Each
// pass hands a waiting local key to `sysop_key`, then a typed character of
// the caller's to `caller_char`, so neither side's key of a pass is lost,
// and sleeps as WaitKey does when neither side had one.
void RunChatPasses(const std::function<bool()>& sysop_key,
                   const std::function<void(char)>& caller_char);
// The blank-separated words of a typed line.
int ChatWordCount(const Text& line);

// Log line and node status 17; answers the start time for ChatEnded.
Text ChatStarted(const Text& log_line);
// Page pause on, the seconds since `start` added to the caller's record, log
// line.
void ChatEnded(const Text& log_line, const Text& start);
// A language number out of 1..5 becomes 1.
void ChatLanguageCheck();
// Adds one chat's length to ChatSeconds and keeps the longest.
void AddChatSeconds(int32_t seconds);

}  // namespace orv
