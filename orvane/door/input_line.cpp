/*
 * Edits one typed line on top of ReadKeyEvent: a key is filtered, kept and echoed until a CR ends
 * the line. The local string holds what has been typed so far, so Redraw and Echo can put it back
 * after something else wrote to the caller's screen. Both helpers also serve the numbered list in
 * menu.cpp.
 */
#include <string>

#include "orvane/door/control_chars.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/door/input.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/util/strings.h"

namespace orv::api {
namespace {

using namespace control;  // NOLINT

}  // namespace

// The character as the filter keeps it; 0 when it drops it.
char Filtered(char c, InputOptions::Filter filter) {
  // Unsigned, so that CP437 bytes from 128 up do not count as negative and get dropped as control
  // characters.
  const auto byte = static_cast<uint8_t>(c);
  if (byte < 32 || c == kDel) return 0;
  switch (filter) {
    case InputOptions::Filter::Digits:
      return (c >= '0' && c <= '9') ? c : 0;
    case InputOptions::Filter::Capitals:
      return AsciiUpper(c);
    case InputOptions::Filter::Any:
      break;
  }
  return c;
}

// Typed text goes out as text; in pieces a Text holds.
void Echo(const std::string& text, char mask) {
  for (size_t at = 0; at < text.size(); at += Text::kMax) {
    const std::string_view piece = std::string_view(text).substr(at, Text::kMax);
    DoorWriteText(mask != 0 ? Text(static_cast<int>(piece.size()), mask) : Text(piece));
  }
}

void Redraw(const std::string& line, char mask) {
  DoorWriteLn(Text());
  const Text prompt = PromptText();
  if (!prompt.Empty()) DoorWrite(prompt + " ");
  Echo(line, mask);
}

std::string InputLine(size_t max, const InputOptions& options) {
  DoorSession& session = Session();
  std::string line;
  for (;;) {
    // Both are read before the wait, so a difference afterwards means it happened during the wait.
    // The text is drawn again before the key is handled, so the key's echo lands behind it.
    const uint32_t screens = HotKeyScreens();
    const bool warned = session.TimeWarned;
    const KeyEvent event = ReadKeyEvent(true);
    if (HotKeyScreens() != screens) {
      Redraw(line, options.mask);
    } else if (event.warned || (session.TimeWarned && !warned)) {
      Echo(line, options.mask);
    }
    if (!event.key || !event.key->IsChar()) continue;
    const char c = event.key->ch;
    if (c == kCr) break;
    if (c == kBs || c == kDel) {
      if (line.empty()) continue;
      line.pop_back();
      DoorWriteRaw("\b \b");
      continue;
    }
    const char kept = Filtered(c, options.filter);
    // BS and CR are handled above, so they still work on a full line.
    if (kept == 0 || line.size() >= max) continue;
    line += kept;
    DoorWriteText(Text(1, options.mask != 0 ? options.mask : kept));
  }
  DoorWriteLn(Text());
  return line;
}

std::string InputLine(const Text& prompt, size_t max, const InputOptions& options) {
  const PromptScope scope(prompt);
  return InputLine(max, options);
}

}  // namespace orv::api
