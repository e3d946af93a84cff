// The door API's input: keys, one-key answers, a line editor and hot-key
// menus. All of them wait the way the kit's GetKey does: carrier, time and
// idle limits, the sysop's hot keys and chats all run while they wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/door/key.h"
#include "orvane/util/text.h"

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
// `keys`; nothing is echoed. An empty `keys` answers 0 at once.
char GetAnswer(std::string_view keys);
// The same after writing `prompt` (the door's own text: codes expanded),
// which is the prompt text (SetPromptText) while it waits.
char GetAnswer(const Text& prompt, std::string_view keys);

// Reads a line of at most `max` characters with echo (typed text is never
// taken as codes). BS and DEL erase; control characters and the keys of
// sequences (arrows, F1...) are dropped; nothing past `max` is echoed. Ends
// on CR, writing CR LF. A sysop chat, local file view or macro during the
// input leaves the typed text in place: the prompt text (SetPromptText) and
// the text are drawn again on a new line; after the low-time warning (which
// writes the prompt text itself) the text is.
std::string InputLine(size_t max, const InputOptions& options = {});
// The same after writing `prompt` (the door's own text: codes expanded),
// which is the prompt text while the line is typed:
//   std::string name = orv::api::InputLine("@X0FYour name: ", 30);
std::string InputLine(const Text& prompt, size_t max, const InputOptions& options = {});

// Shows a display file (its variants and page pause as DisplayFile); a key of
// `keys` (any case) typed during it ends the file there and is answered as
// written in `keys`; other keys are dropped. When the file ends (or is
// missing) without one, waits for one. An empty `keys` shows the file and
// answers 0.
char HotkeyMenu(const Text& file, std::string_view keys);

// What the low-time warning writes again after its message, and what
// InputLine draws again after a chat. The warning puts a space after it, so
// one trailing space of `prompt` is dropped. The prompt forms of InputLine
// and GetAnswer set it while they wait and put the previous one back.
void SetPromptText(const Text& prompt);

}  // namespace orv::api
