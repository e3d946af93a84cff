// Door::Print's machinery: the format is the door's own text (codes
// expanded), every argument is caller text (never codes), any length.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/util/text.h"

template <>
struct fmt::formatter<orv::Text> : fmt::formatter<std::string_view> {
  auto format(const orv::Text& text, fmt::format_context& ctx) const -> decltype(ctx.out()) {
    return fmt::formatter<std::string_view>::format(text.View(), ctx);
  }
};

namespace orv::print {

// One stretch of a formatted Print: door text, or an argument's text.
struct Segment {
  bool caller = false;
  std::string text;
  bool operator==(const Segment&) const = default;
};

// One Print formatted: the format's own characters (door text) in `out`,
// each argument's text one after the other in `texts`. Reused from call to
// call, so a line costs no heap once the buffers have grown.
struct Formatted {
  struct Field {
    size_t offset;  // into out: where the argument stands
    size_t start;   // its text in texts
    size_t length;
  };
  fmt::memory_buffer out;
  fmt::memory_buffer texts;
  std::vector<Field> fields;
  void Clear() {
    out.clear();
    texts.clear();
    fields.clear();
  }
};

// Where the formatting of one Print gathers its arguments' texts.
struct Capture {
  Formatted* formatted = nullptr;
  fmt::format_args original;
};
Capture*& CurrentCapture();

template <typename T>
struct CallerArg {
  const T& value;
};

// Formats into `formatted` (cleared first); throws fmt::format_error for a
// bad format.
void FormatInto(fmt::string_view format, fmt::format_args original, fmt::format_args wrapped,
                Formatted* formatted);
// The formatted text as segments; throws fmt::format_error for a bad format.
std::vector<Segment> FormatSegments(fmt::string_view format, fmt::format_args original,
                                    fmt::format_args wrapped);
// Door text cut into pieces of at most `most` characters, never inside a
// code (a colour code, @CLS@, a named code with its width suffix).
std::vector<std::string_view> DoorTextPieces(std::string_view text, size_t most = 255);
// Caller text in pieces the pipeline takes whole.
std::vector<std::string_view> CallerTextPieces(std::string_view text, size_t most = 255);

// Door text: each action code acts in its turn; a clear homes the cursor; a
// cursor code is dropped for a caller without ANSI.
void WriteDoorText(std::string_view text);
void WriteCallerText(std::string_view text);
void WriteRawText(std::string_view text);
// Sends what waits for the caller and brings the sysop's screen up to date.
void Flush();
// Formats and writes, with `line_end` a CR LF after it; a bad format sends
// "{bad format}" and logs a line. A format whose door text is plain
// characters and whole colour codes is looked at once (kept by its address,
// checked against its text at each call): the line then goes out as one
// text, its local screen set from its parts, nothing expanded or read back.
void VPrint(fmt::string_view format, fmt::format_args original, fmt::format_args wrapped,
            bool line_end = false);
// The door text written since the last line end, for the low-time warning.
const std::string& PromptLine();

template <typename... Args>
void Print(fmt::string_view format, const Args&... args) {
  VPrint(format, fmt::make_format_args(args...), fmt::make_format_args(CallerArg<Args>{args}...));
}
// Print, then the line's CR LF.
template <typename... Args>
void PrintLine(fmt::string_view format, const Args&... args) {
  VPrint(format, fmt::make_format_args(args...), fmt::make_format_args(CallerArg<Args>{args}...),
         true);
}

}  // namespace orv::print

// An argument is formatted as fmt formats its type, into a text of its own,
// so nothing of it is read as a code.
template <typename T>
struct fmt::formatter<orv::print::CallerArg<T>> : fmt::formatter<T> {
  auto format(const orv::print::CallerArg<T>& arg, fmt::format_context& ctx)
      -> decltype(ctx.out()) {
    orv::print::Capture* capture = orv::print::CurrentCapture();
    orv::print::Formatted& f = *capture->formatted;
    const size_t start = f.texts.size();
    // The original arguments, so a width or precision taken from an argument
    // is read as the number it is.
    fmt::format_context inner(fmt::appender(f.texts), capture->original, ctx.locale());
    fmt::formatter<T>::format(arg.value, inner);
    f.fields.push_back({f.out.size(), start, f.texts.size() - start});
    return ctx.out();
  }
};
