// Board texts put together many times from the same colours (a listing's
// rows): each colour expanded once, and a text made of colours and plain
// characters written as DoorWrite writes the text it spells, without
// expanding it or reading its colour sequences back on the local screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "orvane/doorkit/output/colour_code.h"
#include "orvane/util/text.h"

namespace orv {

// One colour text of the board, expanded once.
class PreparedColour {
 public:
  static constexpr int kMaxCodes = 8;

  PreparedColour() = default;
  explicit PreparedColour(const Text& codes);

  const Text& Source() const { return source_; }
  // Nothing but whole colour codes "@X" and two characters: only then is it
  // expanded here; any other text goes through the expansion where it is used.
  bool Whole() const { return whole_; }
  int CodeCount() const { return count_; }
  const ColourCode& Code(int i) const { return codes_[static_cast<size_t>(i)]; }
  // The bytes an ANSI caller gets; a caller without ANSI gets none.
  std::string_view AnsiBytes() const { return {ansi_.data(), ansi_length_}; }
  // Bytes that may be read from AnsiBytes().data(), past its end too.
  static constexpr size_t AnsiRoom() { return kMaxCodes * 16; }

 private:
  Text source_;
  bool whole_ = true;
  uint8_t count_ = 0;
  uint8_t ansi_length_ = 0;
  std::array<ColourCode, kMaxCodes> codes_{};
  std::array<char, kMaxCodes * 16> ansi_{};
};

// A board text of prepared colours and plain characters. Source() is the
// text itself; when Prepared() it is written from its parts instead.
class CodedText {
 public:
  static constexpr int kMaxParts = 12;
  // A text whose expansion reaches this stays with the expansion, which
  // splits it into pieces.
  static constexpr int kMaxBytes = 253;

  // Inline: a listing's rows clear every piece of every row.
  void Clear() {
    source_.Clear();
    part_count_ = 0;
    ansi_length_ = 0;
    prepared_ = true;
  }
  void Append(const PreparedColour& colour);
  // Characters of the board's own that stand for themselves.
  void Append(std::string_view chars);
  // The same as Append of the one character, without the loop over them.
  void Append(char c);
  // Text that is not the board's own (a record's, which goes out through
  // DoorWriteText): held as it is, never written from parts.
  void AppendText(std::string_view text);
  // AppendText of `text` cut or padded with blanks to `width` characters,
  // made in place.
  void AppendText(const Text& text, int width);

  const Text& Source() const { return source_; }
  // Every colour whole, no other code among the characters, nothing the
  // local screen acts on, and short enough for one piece.
  bool Prepared() const { return prepared_ && ansi_length_ <= kMaxBytes; }

  // For a prepared text: the caller's bytes into `out` (room for
  // kMaxBytes), their count returned.
  int CallerBytes(bool ansi, char* out) const;
  // Draws it on the local screen as the emulator draws CallerBytes.
  void Draw(bool ansi) const;
  // CallerBytes and Draw in one pass over the parts. Short runs are moved
  // kShowSlack bytes at a time, so `out` has that many more bytes of room.
  static constexpr int kShowSlack = 16;
  int Show(bool ansi, char* out) const;
  // Show for a text inside a line being gathered in `line`: its caller
  // bytes at `line + at`, the end returned. The characters are drawn only
  // when a colour comes, from `*run_from` on, so the line's characters
  // between two colours draw as one run; the line's writer draws the rest
  // from `*run_from` when the line is done.
  int ShowInLine(bool ansi, char* line, int at, int* run_from) const;
  // The capture copy: the plain characters, at most `limit` of them.
  Text CaptureCopy(int limit) const;

 private:
  struct Part {
    const PreparedColour* colour;  // nullptr: plain characters
    uint8_t start;                 // in source_
    uint8_t length;
  };
  void AddCharsPart(int start, size_t length);

  Text source_;
  std::array<Part, kMaxParts> parts_{};
  uint8_t part_count_ = 0;
  uint16_t ansi_length_ = 0;
  bool prepared_ = true;
};

}  // namespace orv
