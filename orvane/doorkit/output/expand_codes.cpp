#include "orvane/doorkit/output/expand_codes.h"

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/colour_code.h"
#include "orvane/doorkit/output/mci_codes.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

constexpr char kEsc = '\x1B';
constexpr char kPromptKey = '\x01';  // Ctrl-A: the press-a-key prompt
// A width suffix's width is held to what one text can show.
constexpr int kMaxFieldWidth = 255;

// Positions count from 1; beyond the text the character is 0.
char At(const Text& text, int position) {
  return text[position - 1];
}

bool IsSuffixStart(const Text& text, int position) {
  if (At(text, position) != ':') return false;
  const char letter = AsciiUpper(At(text, position + 1));
  return letter == 'A' || letter == 'B';
}

// Every item goes whole into one piece; a piece is closed before the item
// that would bring it to its limit, and is never reopened.
void AddBytes(ExpansionState& s, Pieces& pieces, std::string_view item, bool colour) {
  const int limit = colour ? 254 : 255;
  const int n = static_cast<int>(item.size());
  if (s.CurrentPiece == 0 && pieces[0].Length() + n >= limit) s.CurrentPiece = 1;
  if (s.CurrentPiece == 1 && pieces[1].Length() + n >= limit) s.CurrentPiece = 2;
  pieces[s.CurrentPiece].Append(item);  // the third piece cuts what is too long
}

void AddItem(ExpansionState& s, Pieces& pieces, const Text& item, bool colour) {
  AddBytes(s, pieces, item.View(), colour);
}

// Plain characters, whole stretches at a time, by the rule AddBytes gives a
// one-character item: pieces 0 and 1 close at 254 characters.
void AddChars(ExpansionState& s, Pieces& pieces, const char* chars, int n) {
  while (n > 0) {
    if (s.CurrentPiece < 2) {
      const int room = 254 - pieces[s.CurrentPiece].Length();
      if (room <= 0) {
        ++s.CurrentPiece;
        continue;
      }
      const int take = room < n ? room : n;
      pieces[s.CurrentPiece].Append(std::string_view(chars, static_cast<size_t>(take)));
      chars += take;
      n -= take;
    } else {
      pieces[2].Append(std::string_view(chars, static_cast<size_t>(n)));  // cut at 255
      n = 0;
    }
  }
}

void AddChar(ExpansionState& s, Pieces& pieces, char c) {
  AddChars(s, pieces, &c, 1);
}

// Where no code can start: all but '@', ':' and the prompt key.
bool IsPlainChar(char c) {
  return c != '@' && c != ':' && c != kPromptKey;
}

// How many of the first `n` characters at `chars` are plain.
int PlainSpan(const char* chars, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Sixteen characters a test.
  const __m128i at = _mm_set1_epi8('@');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i prompt = _mm_set1_epi8(kPromptKey);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, at), _mm_cmpeq_epi8(v, colon)),
                                     _mm_cmpeq_epi8(v, prompt));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (i < n && IsPlainChar(chars[i])) ++i;
  return i;
}

bool Ansi(ExpansionState& s) {
  if (s.CallerAnsi < 0) s.CallerAnsi = CallerHasAnsi() ? 1 : 0;
  return s.CallerAnsi == 1;
}

void ColourCodeItem(ExpansionState& s, const Text& text, Pieces& pieces) {
  // A code cut short by the end of the text names no colour and is dropped.
  const bool complete = s.ScanPosition + 3 <= text.Length();
  char bytes[16];
  int n = 0;
  if (complete && Ansi(s)) {
    n = ColourCodeBytes(ColourCodeOf(At(text, s.ScanPosition + 3), At(text, s.ScanPosition + 2)),
                        bytes);
  }
  s.ScanPosition = static_cast<uint16_t>(s.ScanPosition + 4);
  AddBytes(s, pieces, std::string_view(bytes, static_cast<size_t>(n)), true);
}

void ClearScreenCode(ExpansionState& s, Pieces& pieces) {
  Text item;
  if (Ansi(s)) {
    item += kEsc;
    item += "[2J";
  } else {
    item += '\f';
  }
  AddItem(s, pieces, item, false);
  Session().LineCount = 1;
  s.ScanPosition = static_cast<uint16_t>(s.ScanPosition + 5);
}

void ClosingRule(ExpansionState& s, const Text& text, Pieces& pieces) {
  if (!(s.CodeText == "@")) s.LastCodeText = s.CodeText;
  if (s.LastLength == 0 || At(text, s.ScanPosition) == '@') ++s.ScanPosition;
  AddItem(s, pieces, s.CodeText, false);
}

void NamedCode(ExpansionState& s, const Text& text, Pieces& pieces, bool perform_actions) {
  s.CodeText.Clear();
  s.AfterCode = true;
  const uint16_t code_start = s.ScanPosition;
  ++s.ScanPosition;
  CodeContext context{s, text, perform_actions, code_start};
  if (!MatchNamedCode(context)) {
    s.CodeText = "@";
    --s.ScanPosition;
  }
  if (perform_actions) s.CallerAnsi = -1;
  ClosingRule(s, text, pieces);
}

// Reads a width the way numbers are read elsewhere, but an empty or
// malformed width is an error rather than 0.
bool ReadFieldWidth(const Text& digits, int16_t* width) {
  int32_t value = 0;
  if (!TryTextToLong(digits, &value)) return false;
  int v = static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
  if (v < 0) v = 0;
  if (v > kMaxFieldWidth) v = kMaxFieldWidth;
  *width = static_cast<int16_t>(v);
  return true;
}

void WidthSuffix(ExpansionState& s, const Text& text, Pieces& pieces) {
  if (!s.AfterCode) {
    s.CodeText = ":";
    s.LastLength = 0;
    ClosingRule(s, text, pieces);
    return;
  }
  s.AfterCode = false;
  ++s.ScanPosition;  // onto the letter
  const char letter = At(text, s.ScanPosition);
  const bool right = AsciiUpper(letter) == 'B';
  s.WidthDigits.Clear();
  int position = s.ScanPosition + 1;
  while (s.WidthDigits.Length() < 5 && position <= text.Length() && At(text, position) != '@') {
    s.WidthDigits += At(text, position);
    ++position;
  }

  if (position > text.Length() || At(text, position) != '@') {
    // No closing "@": the suffix is plain text.
    s.CodeText = right ? Text(":B") : Text(":") + letter;
    s.CodeText += s.WidthDigits;
    s.LastCodeText = s.CodeText;
    AddItem(s, pieces, s.CodeText, false);
    s.ScanPosition = static_cast<uint16_t>(position);
    return;
  }

  if (!ReadFieldWidth(s.WidthDigits, &s.FieldWidth)) {
    s.CodeText = right ? ":B" : ":A";
    s.ScanPosition = static_cast<uint16_t>(s.ScanPosition + 2);
    ClosingRule(s, text, pieces);
    return;
  }

  Text& piece = pieces[s.CurrentPiece];
  if (right) {
    s.CodeText = s.LastCodeText;
    piece.DropLast(s.LastLength);
    s.CodeText.Truncate(s.FieldWidth);
    if (s.LastLength < s.FieldWidth) {
      s.CodeText = Text(s.FieldWidth - s.LastLength, ' ') + s.CodeText;
    }
  } else {
    if (s.LastCodeText.Length() > s.FieldWidth) {
      piece.DropLast(s.LastCodeText.Length() - s.FieldWidth);
    }
    s.CodeText.Clear();
    if (s.LastLength < s.FieldWidth) s.CodeText = Text(s.FieldWidth - s.LastLength, ' ');
  }
  s.LastLength = 0;
  s.ScanPosition = static_cast<uint16_t>(position);
  ClosingRule(s, text, pieces);
}

}  // namespace

bool CallerHasAnsi() {
  // Read in the record itself: it is asked for every piece of text written.
  // A length byte past the field's room reads as the whole field.
  const uint8_t* mode = Drop().Data() + DropFileRecord::kGraphicsMode.offset;
  return mode[0] >= 3 && AsciiUpper(static_cast<char>(mode[1])) == 'A' &&
         AsciiUpper(static_cast<char>(mode[2])) == 'N' &&
         AsciiUpper(static_cast<char>(mode[3])) == 'S';
}

void ExpandCodes(const Text& text, Pieces* pieces, bool perform_actions) {
  Pieces& out = *pieces;
  for (Text& piece : out) piece.Clear();
  ExpansionState s;
  s.ScanPosition = 1;
  s.LastLength = 1;
  s.CurrentPiece = 0;
  s.AfterCode = false;

  while (s.ScanPosition <= text.Length()) {
    // The characters up to the next possible code go in as one stretch.
    const char* const span = text.Data() + s.ScanPosition - 1;
    const int n = PlainSpan(span, text.Length() - s.ScanPosition + 1);
    if (n > 0) {
      s.AfterCode = false;
      s.LastLength = 0;
      AddChars(s, out, span, n);
      s.ScanPosition = static_cast<uint16_t>(s.ScanPosition + n);
      continue;
    }
    const char c = At(text, s.ScanPosition);
    if (c != '@' && !IsSuffixStart(text, s.ScanPosition)) {
      s.AfterCode = false;
      if (c == kPromptKey) {
        if (perform_actions) {
          PressKeyPrompt();
          s.CallerAnsi = -1;
        }
      } else {
        s.LastLength = 0;
        AddChar(s, out, c);
      }
      ++s.ScanPosition;
      continue;
    }
    const int p = s.ScanPosition;
    if (AsciiUpper(At(text, p + 1)) == 'C' && AsciiUpper(At(text, p + 2)) == 'L' &&
        AsciiUpper(At(text, p + 3)) == 'S' && At(text, p + 4) == '@') {
      ClearScreenCode(s, out);
    } else if (AsciiUpper(At(text, p + 1)) == 'X' && p < text.Length()) {
      ColourCodeItem(s, text, out);
    } else if (c == '@') {
      NamedCode(s, text, out, perform_actions);
    } else {
      WidthSuffix(s, text, out);
    }
  }
}

}  // namespace orv
