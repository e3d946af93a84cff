/*
 * Builds a text from plain characters and ready-made colours, so that it can be sent to the caller
 * and drawn locally without parsing its codes again. Appending fills source_, the text with its
 * codes, and beside it a list of parts, each a stretch of source_ or a pointer to a
 * PreparedColour, which must therefore outlive the text. Whatever the parts cannot represent
 * clears prepared_, while source_ goes on collecting. The output methods walk the parts without
 * looking at prepared_, so it has to be checked before they are used.
 */
#include "orvane/doorkit/output/coded_text.h"

#include <cstring>

#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/util/strings.h"

namespace orv {

PreparedColour::PreparedColour(const Text& codes) : source_(codes) {
  constexpr int kCodeLength = 4;
  const int length = codes.Length();
  // Eight characters can be two codes; six can be none, as a code takes four.
  whole_ = length % kCodeLength == 0 && length / kCodeLength <= kMaxCodes;
  for (int at = 0; whole_ && at < length; at += kCodeLength) {
    whole_ = codes[at] == '@' && (codes[at + 1] == 'X' || codes[at + 1] == 'x');
  }
  // All codes are checked before the first is converted, so a bad one at the end leaves no
  // half-filled codes_ or ansi_.
  if (!whole_) return;
  for (int at = 0; at < length; at += kCodeLength) {
    const ColourCode code = ColourCodeOf(codes[at + 3], codes[at + 2]);
    codes_[count_++] = code;
    ansi_length_ =
        static_cast<uint8_t>(ansi_length_ + ColourCodeBytes(code, ansi_.data() + ansi_length_));
  }
}

void CodedText::Append(const PreparedColour& colour) {
  const int start = source_.Length();
  source_.Append(colour.Source());
  // The codes are already in source_ by now, so a refused colour still stands in the text. The
  // length test also keeps start and length within the 8 bits a part has for them.
  if (!colour.Whole() || start + colour.Source().Length() > Text::kMax ||
      part_count_ == kMaxParts) {
    prepared_ = false;
    return;
  }
  parts_[part_count_++] = {&colour, static_cast<uint8_t>(start),
                           static_cast<uint8_t>(colour.Source().Length())};
  ansi_length_ = static_cast<uint16_t>(ansi_length_ + colour.AnsiBytes().size());
}

void CodedText::Append(std::string_view chars) {
  const int start = source_.Length();
  source_.Append(chars);
  if (start + static_cast<int>(chars.size()) > Text::kMax) {
    prepared_ = false;
    return;
  }
  // '@' and Ctrl-A start codes, the emulator acts on ESC and controls: a
  // board's own characters have none, so any character below the blank
  // sends the whole text the long way.
  bool plain = true;
  // The comparison is unsigned so that characters from 128 up count as plain rather than negative.
  for (char c : chars) plain &= (static_cast<unsigned char>(c) > 27) & (c != '@');
  if (!plain) prepared_ = false;
  ansi_length_ = static_cast<uint16_t>(ansi_length_ + chars.size());
  if (chars.empty()) return;
  AddCharsPart(start, chars.size());
}

// Characters from `start` on: they join the characters part before them, or
// make a part of their own.
void CodedText::AddCharsPart(int start, size_t length) {
  // Relies on source_ already holding the new characters: a part starting at 4, with source_ now 9
  // long, becomes 5 long.
  if (part_count_ > 0 && parts_[part_count_ - 1u].colour == nullptr) {
    parts_[part_count_ - 1u].length =
        static_cast<uint8_t>(source_.Length() - parts_[part_count_ - 1u].start);
    return;
  }
  if (part_count_ == kMaxParts) {
    prepared_ = false;
    return;
  }
  parts_[part_count_++] = {nullptr, static_cast<uint8_t>(start), static_cast<uint8_t>(length)};
}

void CodedText::Append(char c) {
  const int start = source_.Length();
  // Tested before appending, since a full text has no room for even one more: the character is
  // dropped and prepared_ records it.
  if (start == Text::kMax) {
    prepared_ = false;
    return;
  }
  source_.Append(c);
  if (static_cast<unsigned char>(c) <= 27 || c == '@') prepared_ = false;
  ++ansi_length_;
  AddCharsPart(start, 1);
}

// The text may hold codes of its own and is not examined, so it gets no part and ansi_length_
// leaves it out.
void CodedText::AppendText(std::string_view text) {
  source_.Append(text);
  prepared_ = false;
}

void CodedText::AppendText(const Text& text, int width) {
  AppendPadCut(&source_, text, width);
  prepared_ = false;
}

// Returns the bytes written, with no terminator. For a prepared text that is ansi_length_ with
// ANSI on, and no more than that with it off.
int CodedText::CallerBytes(bool ansi, char* out) const {
  int n = 0;
  for (int i = 0; i < part_count_; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    std::string_view bytes;
    if (part.colour == nullptr) {
      bytes = std::string_view(source_.Data() + part.start, part.length);
    } else if (ansi) {
      bytes = part.colour->AnsiBytes();
    }
    if (bytes.empty()) continue;  // a colour with ANSI off: nothing, and no pointer
    std::memcpy(out + n, bytes.data(), bytes.size());
    n += static_cast<int>(bytes.size());
  }
  return n;
}

// Bypasses the emulator's parser, so no escape sequence may be half collected in AnsiPending when
// this runs.
void CodedText::Draw(bool ansi) const {
  for (int i = 0; i < part_count_; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    if (part.colour == nullptr) {
      LocalPutRun(source_.Data() + part.start, part.length);
    } else if (ansi) {
      for (int c = 0; c < part.colour->CodeCount(); ++c) LocalAnsiColour(part.colour->Code(c));
    }
  }
}

namespace {

constexpr size_t kSlack = CodedText::kShowSlack;

// A short run as one fixed move where `readable` bytes from `from` may be
// read; the bytes past `n` are written over by what follows, or left.
void CopyRun(char* to, const char* from, size_t n, size_t readable) {
  // Both sides need kSlack bytes here: `to` must have that much room even when n is 1.
  if (n <= kSlack && readable >= kSlack) {
    std::memcpy(to, from, kSlack);
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace

// CallerBytes and Draw in one pass. The room needed in `out` is larger than for CallerBytes, as a
// short last run still writes kShowSlack bytes from its start.
int CodedText::Show(bool ansi, char* out) const {
  int n = 0;
  for (int i = 0; i < part_count_; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    if (part.colour == nullptr) {
      const char* chars = source_.Data() + part.start;
      // A part starting at 250 has only 5 of the 255 characters left to read, which limits when
      // the fixed move may be used.
      CopyRun(out + n, chars, part.length, static_cast<size_t>(Text::kMax - part.start));
      n += part.length;
      LocalPutRun(chars, part.length);
    } else if (ansi) {
      const PreparedColour& colour = *part.colour;
      const std::string_view bytes = colour.AnsiBytes();
      CopyRun(out + n, bytes.data(), bytes.size(), colour.AnsiRoom());
      n += static_cast<int>(bytes.size());
      for (int c = 0; c < colour.CodeCount(); ++c) LocalAnsiColour(colour.Code(c));
    }
  }
  return n;
}

// Characters from *run_from up to the returned position are in `line` but not yet drawn; the
// caller draws them or passes both values to the next call, which joins them to its own. With
// "ABC", a 5-byte colour and "DE" from 0, "ABC" is drawn, *run_from becomes 8 and 10 is returned.
int CodedText::ShowInLine(bool ansi, char* line, int at, int* run_from) const {
  for (int i = 0; i < part_count_; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    if (part.colour == nullptr) {
      CopyRun(line + at, source_.Data() + part.start, part.length,
              static_cast<size_t>(Text::kMax - part.start));
      at += part.length;
    } else if (ansi) {
      // The waiting characters must be drawn before the colour changes, or they would appear in
      // the new one.
      LocalPutRun(line + *run_from, static_cast<size_t>(at - *run_from));
      const PreparedColour& colour = *part.colour;
      const std::string_view bytes = colour.AnsiBytes();
      CopyRun(line + at, bytes.data(), bytes.size(), colour.AnsiRoom());
      at += static_cast<int>(bytes.size());
      *run_from = at;
      for (int c = 0; c < colour.CodeCount(); ++c) LocalAnsiColour(colour.Code(c));
    }
  }
  return at;
}

// The limit counts characters without colours: with a limit of 10, parts of 6 and 8 characters
// give 6 and then 4.
Text CodedText::CaptureCopy(int limit) const {
  Text copy;
  for (int i = 0; i < part_count_ && copy.Length() < limit; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    if (part.colour != nullptr) continue;
    const int room = limit - copy.Length();
    copy.Append(std::string_view(source_.Data() + part.start,
                                 static_cast<size_t>(part.length < room ? part.length : room)));
  }
  return copy;
}

}  // namespace orv
