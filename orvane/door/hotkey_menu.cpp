#include "orvane/doorkit/files/display_file.h"
#include "orvane/door/input.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/prompt_scope.h"

namespace orv::api {

char HotkeyMenu(const Text& file, std::string_view keys) {
  char answer = 0;
  // Keys typed while the file goes out: one of the menu's ends it.
  const auto typed = [&] {
    while (answer == 0) {
      const KeyEvent event = ReadKeyEvent(false);
      if (!event.key) return false;
      answer = AnswerFor(*event.key, keys);
    }
    return true;
  };
  if (keys.find_first_not_of('\0') == std::string_view::npos) {
    DisplayFileAnyVariant(file);
    return 0;
  }
  DisplayFileAnyVariant(file, typed);
  if (answer != 0) return answer;
  // The menu's prompt is its last line: a message above it draws it again.
  const screen::PromptOnScreen prompt;
  return GetAnswer(keys);
}

}  // namespace orv::api
