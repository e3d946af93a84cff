// The door API's input: keys, one-key answers, a line editor and hot-key
// menus. All of them wait the way the kit's GetKey does: carrier, time and
// idle limits, the sysop's hot keys and chats all run while they wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/door/key.h"
#include "util/text.h"

namespace orv::api {

struct InputOptions {
  enum class Filter : uint8_t { Any, Digits, Capitals };
  Filter filter = Filter::Any;  // Digits: only 0-9 kept; Capitals: letters turned to capitals
  char mask = 0;                // 0: echo the characters; else echo this character
};

// Waits for a key. A caller's ANSI sequence comes back as one named key; a
// lone ESC (nothing following within a short time) is the character 27.
Key GetKey();
// A key if one is waiting, else nothing; never waits for a key.
std::optional<Key> KeyReady();
// Waits for one of `keys` (letters in any case) and answers it as written in
// `keys`. An empty `keys` answers 0 at once.
char GetAnswer(std::string_view keys);
// Reads a line of at most `max` characters with echo; BS and DEL erase,
// control characters and ANSI sequences are dropped. Writes CR LF at the end.
// The prompt written just before the call (see SetPromptText) is what is
// drawn again, with the typed text, after a sysop chat or hot-key screen.
std::string InputLine(size_t max, const InputOptions& options = {});
// Shows a display file (variants, page pause); a key of `keys` cuts it short
// and is answered at once. When the file ends without one, waits for one.
char HotkeyMenu(const Text& file, std::string_view keys);
// The text the low-time warning writes again after its message, and that
// InputLine draws again after a chat: set it to the prompt just written.
void SetPromptText(const Text& prompt);

}  // namespace orv::api
