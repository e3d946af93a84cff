#include "orvane/door/input.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/util/strings.h"

namespace orv::api {

Key GetKey() {
  for (;;) {
    const KeyEvent event = ReadKeyEvent(true);
    if (event.key) return *event.key;
  }
}

std::optional<Key> KeyReady() {
  return ReadKeyEvent(false).key;
}

char AnswerFor(const Key& key, std::string_view keys) {
  if (!key.IsChar()) return 0;
  for (char c : keys) {
    // 0 means "no answer", so a NUL in `keys` cannot match. A typed 'y' against "YN" answers 'Y'.
    if (c != 0 && CaseBlindSame(c, key.ch)) return c;
  }
  return 0;
}

char GetAnswer(std::string_view keys) {
  // No key a caller could type: waiting would never end.
  if (keys.find_first_not_of('\0') == std::string_view::npos) return 0;
  for (;;) {
    if (const char answer = AnswerFor(GetKey(), keys)) return answer;
  }
}

char GetAnswer(const Text& prompt, std::string_view keys) {
  const PromptScope scope(prompt);
  return GetAnswer(keys);
}

void SetPromptText(const Text& prompt) {
  // The warning writes a space after the prompt; one the prompt ends in is it.
  Session().PromptText = prompt.Last() == ' ' ? prompt.Sub(0, prompt.Length() - 1) : prompt;
}

Text PromptText() {
  return Session().PromptText;
}

bool CaseBlindSame(char a, char b) {
  return AsciiUpper(a) == AsciiUpper(b);
}

PromptScope::PromptScope(const Text& prompt) : previous_(PromptText()) {
  DoorWrite(prompt);
  SetPromptText(prompt);
}

PromptScope::~PromptScope() {
  // Put back directly: SetPromptText would trim a text already trimmed, and one still ending in a
  // space would lose it.
  Session().PromptText = previous_;
}

}  // namespace orv::api
