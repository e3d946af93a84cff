// The emulator's parser: collects escape sequences one character at a time and
// hands complete ones to the handlers of their final letters.
#include "doorkit/output/ansi_emulator.h"

#include <cstring>

#include "doorkit/output/ansi_sequences.h"

namespace orv {
namespace {

constexpr char kEsc = 27;
// Longer sequences are no ANSI we know; drawing them bounds what is collected.
constexpr int kMaxPending = 50;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsFinalLetter(char c) {
  switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'J':
    case 'K':
    case 'f':
    case 'm':
    case 's':
    case 'u':
      return true;
    default:
      return false;
  }
}

// Draws what was collected plus the character that broke it, and starts over.
void AbandonWith(char c) {
  AnsiState& a = Ansi();
  Text drawn = a.AnsiPending;
  a.AnsiPending.Clear();
  LocalPutText(drawn);
  LocalPutChar(c);
}

}  // namespace

AnsiState& Ansi() {
  static AnsiState state;
  return state;
}

void ResetAnsiState() {
  Ansi() = AnsiState{};
}

void LocalAnsiPut(char c) {
  AnsiState& a = Ansi();
  Text& pending = a.AnsiPending;
  if (c != kEsc && pending.Empty()) {
    LocalPutChar(c);
    return;
  }
  if (c == kEsc) {
    // A second ESC closes the open sequence as text rather than opening another.
    if (pending.Empty()) {
      pending += kEsc;
    } else {
      AbandonWith(c);
    }
    return;
  }
  if (pending.Length() == 1) {
    if (c == '[') {
      pending += '[';
    } else {
      AbandonWith(c);
    }
    return;
  }
  if (c == '[') {
    AbandonWith(c);
    return;
  }
  if (IsFinalLetter(c)) {
    AnsiCarryOut(c);
    pending.Clear();
    return;
  }
  if (!IsDigit(c) && c != ';') {
    AbandonWith(c);
    return;
  }
  pending += c;
  if (pending.Length() > kMaxPending) {
    Text drawn = pending;
    pending.Clear();
    LocalPutText(drawn);
  }
}

void LocalAnsiWrite(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    Text& pending = Ansi().AnsiPending;
    if (pending.Empty()) {
      const char* run = p;
      while (p < end && IsPlainAnsiChar(*p)) ++p;
      if (p > run) {
        LocalPutRun(run, static_cast<size_t>(p - run));
        continue;
      }
      // A whole ESC "[" digits-and-semicolons final-letter sequence at hand:
      // collected at once, as it would be a character at a time.
      if (end - p >= 3 && p[0] == kEsc && p[1] == '[') {
        const char* q = p + 2;
        while (q < end && (IsDigit(*q) || *q == ';') && q - p < kMaxPending) ++q;
        if (q < end && IsFinalLetter(*q)) {
          pending.Append(std::string_view(p, static_cast<size_t>(q - p)));
          AnsiCarryOut(*q);
          pending.Clear();
          p = q + 1;
          continue;
        }
      }
    }
    LocalAnsiPut(*p++);
  }
}

namespace {

// Takes `count` characters out of the pending sequence after ESC "[",
// without building new texts.
void DropParameterChars(Text& pending, int first, int count) {
  char rest[Text::kMax];
  const int kept = pending.Length() - first - count;
  if (kept > 0) std::memcpy(rest, pending.Data() + first + count, static_cast<size_t>(kept));
  pending.Truncate(first);
  if (kept > 0) pending.Append(std::string_view(rest, static_cast<size_t>(kept)));
}

}  // namespace

int16_t ReadAnsiParameter() {
  return ReadAnsiParameter('\0');
}

int16_t ReadAnsiParameter(char finalLetter) {
  Text& pending = Ansi().AnsiPending;
  // Parameters follow ESC "[".
  constexpr int kFirst = 2;
  bool anyDigit = false;
  for (int i = kFirst; i < pending.Length(); ++i) {
    if (IsDigit(pending[i])) {
      anyDigit = true;
      break;
    }
  }
  if (!anyDigit) return -1;
  if (pending[kFirst] == ';') {
    DropParameterChars(pending, kFirst, 1);
    return 0;
  }
  int count = 0;
  int value = 0;
  while (count < 3 && IsDigit(pending[kFirst + count])) {
    value = value * 10 + (pending[kFirst + count] - '0');
    ++count;
  }
  if (count == 0) return -1;  // nothing readable here; never loop on it
  if (count == 3) {
    // Three digits are more than any sequence we serve: show it as text.
    Text drawn = pending;
    pending.Clear();
    LocalPutText(drawn);
    if (finalLetter != '\0') LocalPutChar(finalLetter);
    return -1;
  }
  int removed = count;
  if (pending[kFirst + removed] == ';') ++removed;
  DropParameterChars(pending, kFirst, removed);
  return static_cast<int16_t>(value);
}

}  // namespace orv
