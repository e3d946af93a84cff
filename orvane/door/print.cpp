#include "orvane/door/print.h"

#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/door/caller_prompt.h"
#include "orvane/door/session_end.h"
#include "orvane/door/session_info.h"
#include "orvane/door/testing.h"
#include "orvane/door/text_steps.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/lines.h"
#include "orvane/util/strings.h"

namespace orv::print {
namespace {

// Longer than any code's name with its arguments (GOTOXY's are the longest).
constexpr size_t kLongestName = 16;
// ":A" or ":B", up to five digits, "@".
constexpr size_t kLongestSuffix = 8;

bool IsNameChar(char c) {
  const char u = AsciiUpper(c);
  return (u >= 'A' && u <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == ',';
}

// A width suffix at `i`: its length through the closing "@", or 0.
size_t SuffixLength(std::string_view text, size_t i) {
  if (i + 1 >= text.size() || text[i] != ':') return 0;
  const char letter = AsciiUpper(text[i + 1]);
  if (letter != 'A' && letter != 'B') return 0;
  for (size_t j = i + 2; j < text.size() && j < i + kLongestSuffix; ++j) {
    if (text[j] == '@') return j - i + 1;
  }
  return 0;
}

// How many characters from `i` must stay together: a whole code (and the
// width suffix after it), or one character. Errs on the long side: a longer
// unit only moves a cut, a shorter one could break a code.
size_t UnitLength(std::string_view text, size_t i) {
  const size_t n = text.size();
  if (text[i] == ':') {
    const size_t suffix = SuffixLength(text, i);
    return suffix > 0 ? suffix : 1;
  }
  if (text[i] != '@' || i + 1 >= n) return 1;
  auto upper_at = [&](size_t k) { return k < n ? AsciiUpper(text[k]) : '\0'; };
  if (upper_at(i + 1) == 'C' && upper_at(i + 2) == 'L' && upper_at(i + 3) == 'S' && i + 4 < n &&
      text[i + 4] == '@') {
    return 5;
  }
  if (upper_at(i + 1) == 'X') return std::min<size_t>(4, n - i);
  size_t j = i + 1;
  while (j < n && j - i <= kLongestName && IsNameChar(text[j])) ++j;
  size_t length = j - i;
  if (j < n && text[j] == '@' && j > i + 1) ++length;  // the closing "@"
  if (length > 1) length += SuffixLength(text, i + length);
  return length;
}

void AppendToPrompt(std::string& line, std::string_view text, bool door_text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      line.clear();
      continue;
    }
    // The warning writes the prompt again as door text: nothing else may
    // become a code there.
    if (!door_text && (IsControlByte(c) || c == '@')) c = '?';
    line.push_back(c);
  }
}

std::string& Prompt() {
  static std::string line;
  return line;
}

void WritePieces(std::string_view text) {
  for (std::string_view piece : DoorTextPieces(text)) DoorWrite(Text(piece));
}

// A UTF-8 line already homes after a clear (a terminal of today keeps the
// cursor where it was); on the others the door's clear homes it itself.
void Clear(std::string_view code) {
  DoorWrite(Text(code));
  if (CallerHasAnsi() && !session_info::CurrentCaller().utf8) DoorWrite(Text("\x1b[H"));
}

void WriteStep(const TextStep& step) {
  switch (step.kind) {
    case TextStep::Kind::kText:
      WritePieces(step.text);
      return;
    case TextStep::Kind::kClear:
      Clear(step.text);
      return;
    case TextStep::Kind::kCursor:
      // A terminal without ANSI would show the sequence as text.
      if (CallerHasAnsi()) DoorWrite(Text(step.text));
      return;
    case TextStep::Kind::kAction:
      DoorWrite(Text(step.text));
      return;
    case TextStep::Kind::kPrompt:
      // The kit's own for ANSI callers, with its capture copy.
      if (CallerHasAnsi()) {
        DoorWrite(Text(step.text));
      } else {
        PressKeyPrompt();
      }
      return;
  }
}

}  // namespace

Capture*& CurrentCapture() {
  thread_local Capture* capture = nullptr;
  return capture;
}

std::vector<Segment> FormatSegments(fmt::string_view format, fmt::format_args original,
                                    fmt::format_args wrapped) {
  fmt::memory_buffer out;
  Capture capture;
  capture.out = &out;
  capture.original = original;
  struct Restore {
    Capture* saved;
    ~Restore() { CurrentCapture() = saved; }
  } restore{CurrentCapture()};
  CurrentCapture() = &capture;
  fmt::vformat_to(fmt::appender(out), format, wrapped);

  std::vector<Segment> segments;
  size_t at = 0;
  for (auto& [offset, text] : capture.fields) {
    if (offset > at) segments.push_back({false, std::string(out.data() + at, offset - at)});
    at = offset;
    if (!text.empty()) segments.push_back({true, std::move(text)});
  }
  if (at < out.size()) segments.push_back({false, std::string(out.data() + at, out.size() - at)});
  return segments;
}

std::vector<std::string_view> DoorTextPieces(std::string_view text, size_t most) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t unit = std::min(UnitLength(text, i), text.size() - i);
    if (i + unit - start > most && i > start) {
      pieces.push_back(text.substr(start, i - start));
      start = i;
    }
    i += unit;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string_view> CallerTextPieces(std::string_view text, size_t most) {
  std::vector<std::string_view> pieces;
  for (size_t i = 0; i < text.size(); i += most) pieces.push_back(text.substr(i, most));
  return pieces;
}

void WriteDoorText(std::string_view text) {
  if (session_end::Ended()) return;
  for (const TextStep& step : DoorTextSteps(text)) {
    // A prompt or the hang-up may have ended the session.
    if (session_end::Ended()) return;
    WriteStep(step);
  }
  AppendToPrompt(Prompt(), text, true);
}

void Flush() {
  if (session_end::Ended()) return;
  LinesFlushAll();
  ConsoleFlush();
}

void WriteCallerText(std::string_view text) {
  if (session_end::Ended()) return;
  // DoorWriteText shows each control character as "?".
  for (std::string_view piece : CallerTextPieces(text)) DoorWriteText(Text(piece));
  AppendToPrompt(Prompt(), text, false);
}

void WriteRawText(std::string_view text) {
  if (session_end::Ended()) return;
  for (std::string_view piece : CallerTextPieces(text)) DoorWriteRaw(Text(piece));
  AppendToPrompt(Prompt(), text, false);
}

void VPrint(fmt::string_view format, fmt::format_args original, fmt::format_args wrapped) {
  if (session_end::Ended()) return;
  std::vector<Segment> segments;
  try {
    segments = FormatSegments(format, original, wrapped);
  } catch (const fmt::format_error& e) {
    WriteCallerText("{bad format}");
    WriteLog(Text("Print: bad format: ") + e.what());
    return;
  }
  for (const Segment& s : segments) {
    if (s.caller) {
      WriteCallerText(s.text);
    } else {
      WriteDoorText(s.text);
    }
  }
}

const std::string& PromptLine() {
  return Prompt();
}

void ResetForTests() {
  Prompt().clear();
}

}  // namespace orv::print
