#include "orvane/door/text_steps.h"

#include <algorithm>

#include "orvane/doorkit/output/mci_codes.h"
#include "orvane/util/strings.h"

namespace orv::print {
namespace {

using Kind = TextStep::Kind;

constexpr char kPromptKey = '\x01';

bool IsClear(std::string_view text, size_t i) {
  return i + 4 < text.size() && AsciiUpper(text[i + 1]) == 'C' && AsciiUpper(text[i + 2]) == 'L' &&
         AsciiUpper(text[i + 3]) == 'S' && text[i + 4] == '@';
}

// A width suffix at `i` with its closing "@" (at most five digits): its
// length, or 0.
size_t SuffixAt(std::string_view text, size_t i) {
  if (i + 1 >= text.size() || text[i] != ':') return 0;
  const char letter = AsciiUpper(text[i + 1]);
  if (letter != 'A' && letter != 'B') return 0;
  for (size_t j = i + 2; j < text.size() && j <= i + 7; ++j) {
    if (text[j] == '@') return j - i + 1;
  }
  return 0;
}

Kind KindOf(std::string_view name) {
  if (name == "GOTOXY:" || name == "LEFT" || name == "RIGHT" || name == "UP" || name == "DOWN") {
    return Kind::kCursor;
  }
  if (name == "DELAY" || name == "HANGUP") return Kind::kAction;
  if (name == "PAUSE") return Kind::kPrompt;
  return Kind::kText;
}

// Past the cursor position's numbers at `i`: a column of up to two
// characters up to ",", the ",", a row of up to two up to "@".
size_t PastPosition(std::string_view text, size_t i) {
  for (int k = 0; k < 2 && i < text.size() && text[i] != ','; ++k) ++i;
  ++i;
  for (int k = 0; k < 2 && i < text.size() && text[i] != '@'; ++k) ++i;
  return i;
}

// The end of the named code `name` whose "@" is at `at`: its closing "@"
// (any character for a code that leaves nothing and counts no length), then
// a width suffix.
size_t CodeEnd(std::string_view text, size_t at, std::string_view name) {
  size_t end = at + 1 + name.size();
  const bool steps_over_any = name == "GOTOXY:" || name == "HANGUP";
  if (name == "GOTOXY:") end = PastPosition(text, end);
  if (end < text.size() && (steps_over_any || text[end] == '@')) ++end;
  end = std::min(end, text.size());
  return end + SuffixAt(text, end);
}

}  // namespace

std::vector<TextStep> DoorTextSteps(std::string_view text) {
  std::vector<TextStep> steps;
  size_t start = 0;  // of the text not yet in a step
  auto step = [&](Kind kind, size_t from, size_t to) {
    if (from > start) steps.push_back({Kind::kText, text.substr(start, from - start)});
    steps.push_back({kind, text.substr(from, to - from)});
    start = to;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kPromptKey) {
      step(Kind::kPrompt, i, i + 1);
      ++i;
    } else if (text[i] != '@') {
      ++i;
    } else if (IsClear(text, i)) {
      step(Kind::kClear, i, i + 5);
      i += 5;
    } else if (i + 1 < text.size() && AsciiUpper(text[i + 1]) == 'X') {
      i = std::min(i + 4, text.size());  // a colour, whatever its digits
    } else {
      const std::string_view name = NamedCodeName(text.substr(i + 1), true);
      if (name.empty()) {
        ++i;  // an "@" that starts no code; what follows is read as text
        continue;
      }
      const size_t end = CodeEnd(text, i, name);
      const Kind kind = KindOf(name);
      if (kind != Kind::kText) step(kind, i, end);
      i = end;
    }
  }
  if (start < text.size()) steps.push_back({Kind::kText, text.substr(start)});
  return steps;
}

}  // namespace orv::print
