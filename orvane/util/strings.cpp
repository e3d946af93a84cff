/*
 * Cuts, pads, upper-cases and splits Text values, relying on Text to clip at 255 characters and to
 * append nothing for a negative count.
 */
#include "orvane/util/strings.h"

namespace orv {

Text StripTrailingBackslash(const Text& path) {
  Text result = path;
  if (result.Last() == '\\') result.DropLast(1);
  return result;
}

Text UpperCase(const Text& text) {
  Text result;
  for (int i = 0; i < text.Length(); ++i) {
    char c = text[i];
    result += AsciiUpper(c);
  }
  return result;
}

Text PadCut(const Text& text, int width, bool pad) {
  if (width < 0) width = 0;
  Text result = text.Sub(0, width);
  if (pad) result.Append(width - result.Length(), ' ');
  return result;
}

void AppendPadCut(Text* out, const Text& text, int width) {
  if (width < 0) width = 0;
  const int start = out->Length();
  out->Append(text.View().substr(0, static_cast<size_t>(width)));
  // With start 10, width 5 and "abc", the length is now 13, so 2 blanks follow.
  out->Append(start + width - out->Length(), ' ');
}

void PadCutFrom(Text* out, int start, int width) {
  if (width < 0) width = 0;
  out->Truncate(start + width);
  // If `out` ended before `start`, the blanks fill that gap too.
  out->Append(start + width - out->Length(), ' ');
}

Text NthWord(const Text& text, int n) {
  int pos = 0;
  const int len = text.Length();
  while (pos < len && text[pos] == ' ') ++pos;
  for (int word = 1; word < n; ++word) {
    while (pos < len && text[pos] != ' ') ++pos;
    while (pos < len && text[pos] == ' ') ++pos;
  }
  int end = pos;
  while (end < len && text[end] != ' ') ++end;
  // Past the last word, `pos` and `end` both equal `len`, so the result is empty.
  return text.Sub(pos, end - pos);
}

}  // namespace orv
