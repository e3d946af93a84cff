// The lines of a board's drop file, read field by field: the first line that
// is missing or wrong is kept as "line N: what is wrong".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// More minutes than any board grants a call: a larger figure is junk.
constexpr int64_t kDropMinutesMost = 32767;
constexpr int64_t kDropSecondsMost = kDropMinutesMost * 60;

class DropLines {
 public:
  // `needed` lines must be there; lines past the formats' longest are ignored.
  DropLines(std::string_view text, const char* format, int needed);

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Has(int line) const { return line >= 1 && line <= Count(); }
  // The line without blanks around it; empty when it is not there.
  std::string_view At(int line) const;

  // Each false (and the error kept) when the line is missing or wrong.
  bool Number(int line, const char* what, int64_t min, int64_t max, int64_t* value);
  // A number that may be written with decimals ("3600.00"): the whole part.
  bool Decimal(int line, const char* what, int64_t min, int64_t max, int64_t* value);
  // Text with no control characters; empty allowed only when `may_be_empty`.
  bool Name(int line, const char* what, bool may_be_empty, std::string* value);
  // One of the words in `words` ("GR|NG|7E"), case-blind: its index.
  bool Word(int line, const char* what, std::string_view words, int* index);

  // A field the door can do without: 0 (or empty) when it is missing or
  // unreadable, never a refusal.
  int32_t Figure(int line, int64_t min, int64_t max) const;
  std::string OptionalName(int line) const;
  // A file that holds a secret (DOOR.SYS's password): its messages never
  // quote a line, since a line added above moves the secret into a field.
  void QuoteNothing() { quote_ = false; }
  // ", got '<the line as shown>'", or nothing for such a file.
  std::string Got(std::string_view written) const;

  void Fail(int line, const std::string& why);
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool Present(int line, const char* what);
  std::vector<std::string_view> lines_;
  std::string format_;
  std::string error_;
  bool quote_ = true;
};

// The bytes of a line as a message may show them: control bytes as \xNN,
// long lines cut.
std::string ShownLine(std::string_view bytes);

}  // namespace orv
