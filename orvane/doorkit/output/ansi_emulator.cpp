// The emulator's parser: collects escape sequences one character at a time and
// hands complete ones to the handlers of their final letters.
#include "orvane/doorkit/output/ansi_emulator.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orvane/doorkit/output/ansi_sequences.h"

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

AnsiState g_ansi;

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

namespace {

// Just past the plain characters from `p` on.
const char* PlainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes a test: ESC, or BEL..CR (as unsigned, c - 7 <= 6).
  const __m128i esc = _mm_set1_epi8(kEsc);
  const __m128i bel = _mm_set1_epi8(7);
  const __m128i six = _mm_set1_epi8(6);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i off = _mm_sub_epi8(v, bel);
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(off, six), off);
    const int hits = _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, esc)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && IsPlainAnsiChar(*p)) ++p;
  return p;
}

// A whole colour sequence ESC "[" digits-and-semicolons "m" at `p`, read
// and carried out where it lies, as collecting it would: a ';' with no
// number before it is a 0, a number takes the ';' after it, and nothing is
// read after the last digit. Returns the byte after it, or nullptr, having
// done nothing, when it must be collected (another letter, three digits in
// a row, not all here yet).
const char* RenditionAtOnce(const char* p, const char* end) {
  AnsiState& state = Ansi();
  AnsiRendition r{state.AnsiForeground, state.AnsiBackground, state.AnsiAttrChanged,
                  state.AnsiBold,       state.AnsiBlink,      state.AnsiReverse};
  const char* const limit = end - p > kMaxPending ? p + kMaxPending : end;
  auto digit = [](const char* at) {
    return static_cast<unsigned>(static_cast<unsigned char>(*at) - '0');
  };
  const char* q = p + 2;
  if (q < limit && *q == 'm') ResetRenditionOf(r);
  // A number at a time, not a character at a time: fewer turns to guess. A
  // 0 from a bare ';' counts only once a number follows it.
  bool zero_waits = false;
  while (q < limit) {
    unsigned value = digit(q);
    if (value <= 9) {
      ++q;
      if (q < limit && digit(q) <= 9) {
        value = value * 10 + digit(q);
        ++q;
        if (q < limit && digit(q) <= 9) return nullptr;
      }
      if (zero_waits) ApplyRendition(r, 0);
      zero_waits = false;
      ApplyRendition(r, static_cast<int>(value));
      if (q < limit && *q == ';') ++q;
    } else if (*q == ';') {
      zero_waits = true;
      ++q;
    } else {
      break;
    }
  }
  if (q >= limit || *q != 'm') return nullptr;
  state.AnsiForeground = r.AnsiForeground;
  state.AnsiBackground = r.AnsiBackground;
  state.AnsiAttrChanged = r.AnsiAttrChanged;
  state.AnsiBold = r.AnsiBold;
  state.AnsiBlink = r.AnsiBlink;
  state.AnsiReverse = r.AnsiReverse;
  return q + 1;
}

}  // namespace

void LocalAnsiWrite(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  Text& pending = Ansi().AnsiPending;
  while (p < end) {
    if (pending.Empty()) {
      const char* run = p;
      p = PlainRunEnd(p, end);
      if (p > run) {
        LocalPutRun(run, static_cast<size_t>(p - run));
        continue;
      }
      if (end - p >= 3 && p[0] == kEsc && p[1] == '[') {
        if (const char* next = RenditionAtOnce(p, end)) {
          p = next;
          continue;
        }
        // Any other whole sequence at hand: collected at once, as it would
        // be a character at a time.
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
