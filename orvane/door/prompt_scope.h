// A prompt that is current while its input waits: written at the start, the
// prompt text the warning and the line editor write again, and the one
// before it restored at the end (however the input ends).
#pragma once

#include <string>
#include <string_view>

#include "orvane/door/input.h"
#include "orvane/door/key.h"
#include "orvane/util/text.h"

namespace orv::api {

class PromptScope {
 public:
  explicit PromptScope(const Text& prompt);
  ~PromptScope();
  PromptScope(const PromptScope&) = delete;
  PromptScope& operator=(const PromptScope&) = delete;

 private:
  Text previous_;
};

// The prompt text as SetPromptText left it.
Text PromptText();
// Letters compared without their case (a-z only; other bytes as they are).
bool CaseBlindSame(char a, char b);
// The entry of `keys` that `key` answers (any case), 0 when none.
char AnswerFor(const Key& key, std::string_view keys);

// InputLine's rules, shared with EditLine: the character as the filter
// keeps it (0 when it drops it); typed text echoed (or its mask); the line
// drawn again on a new line after the prompt text, after a chat.
char Filtered(char c, InputOptions::Filter filter);
void Echo(const std::string& text, char mask);
void Redraw(const std::string& line, char mask);

}  // namespace orv::api
