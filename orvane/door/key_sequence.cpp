#include "orvane/door/key_sequence.h"

#include <optional>

namespace orv::api {
namespace {

using Code = Key::Code;

bool IsParameter(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The letters both ESC [ and ESC O end in; modifiers (";5") do not matter.
std::optional<Code> LetterKey(char final) {
  switch (final) {
    case 'A':
      return Code::Up;
    case 'B':
      return Code::Down;
    case 'C':
      return Code::Right;
    case 'D':
      return Code::Left;
    case 'H':
      return Code::Home;
    case 'F':
      return Code::End;
    case 'P':
      return Code::F1;
    case 'Q':
      return Code::F2;
    case 'R':
      return Code::F3;
    case 'S':
      return Code::F4;
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ : the editing keys and the function keys of VT220 terminals,
// with the rxvt Home and End.
std::optional<Code> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Code::Home;
    case 2:
      return Code::Ins;
    case 3:
      return Code::Del;
    case 4:
    case 8:
      return Code::End;
    case 5:
      return Code::PgUp;
    case 6:
      return Code::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<Code>(static_cast<int>(Code::F1) + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<Code>(static_cast<int>(Code::F6) + n - 17);
    case 23:
      return Code::F11;
    case 24:
      return Code::F12;
    default:
      return std::nullopt;
  }
}

// The first parameter's number; -1 when there is none. A number past any
// key's stays at kTooLarge rather than overflowing.
int FirstParameter(std::string_view parameters) {
  constexpr int kTooLarge = 1000;
  int n = -1;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n * 10) + (c - '0');
    if (n > kTooLarge) n = kTooLarge;
  }
  return n;
}

SequenceStep Done(std::optional<Code> code) {
  if (!code) return {SequenceState::Unknown};
  return {SequenceState::Complete, *code};
}

}  // namespace

SequenceStep ReadSequence(std::string_view after_esc) {
  if (after_esc.empty()) return {SequenceState::Incomplete};
  const char introducer = after_esc[0];
  if (introducer != '[' && introducer != 'O') return {SequenceState::NotSequence};
  if (after_esc.size() > kMostSequence) return {SequenceState::Unknown};
  const std::string_view rest = after_esc.substr(1);
  if (rest.empty()) return {SequenceState::Incomplete};

  // The Linux console's F1..F5: ESC [ [ A..E.
  if (introducer == '[' && rest[0] == '[') {
    if (rest.size() < 2) return {SequenceState::Incomplete};
    const char c = rest[1];
    if (c >= 'A' && c <= 'E') {
      return {SequenceState::Complete, static_cast<Code>(static_cast<int>(Code::F1) + c - 'A')};
    }
    return {IsFinal(c) ? SequenceState::Unknown : SequenceState::Broken};
  }

  size_t i = 0;
  while (i < rest.size() && IsParameter(rest[i])) ++i;
  const std::string_view parameters = rest.substr(0, i);
  while (i < rest.size() && IsIntermediate(rest[i])) ++i;
  if (i == rest.size()) return {SequenceState::Incomplete};
  const char final = rest[i];
  if (!IsFinal(final)) return {SequenceState::Broken};
  if (final == '~')
    return Done(introducer == '[' ? TildeKey(FirstParameter(parameters)) : std::nullopt);
  if (introducer == '[') {
    // Terminals of boards send ESC [ K for End and ESC [ @ for Ins.
    if (final == 'K') return Done(Code::End);
    if (final == '@') return Done(Code::Ins);
  }
  return Done(LetterKey(final));
}

}  // namespace orv::api
