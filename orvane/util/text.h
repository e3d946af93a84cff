// Text: the kit's one string type. An 8-bit, length-prefixed text of at most
// 255 characters, held inline (no heap). Appending past 255 characters cuts,
// exactly as a length-byte string does, so callers never check the limit.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orv {

class Text {
 public:
  static constexpr int kMax = 255;

  // Characters past the length mean nothing and are never read: not cleared,
  // since texts are made by the thousand for every line a caller gets.
  Text() {}
  Text(const char* s) { Append(std::string_view(s)); }  // NOLINT: literals read naturally
  Text(std::string_view s) { Append(s); }               // NOLINT
  Text(const std::string& s) { Append(std::string_view(s)); }  // NOLINT
  Text(int count, char c) { Append(count, c); }

  // From a length-prefixed field: at most `room - 1` characters are taken,
  // whatever the length byte says, so a bad length never reads past the field.
  static Text FromField(const uint8_t* field, int room) {
    Text t;
    int n = field[0];
    if (n > room - 1) n = room - 1;
    if (n < 0) n = 0;
    t.Append(std::string_view(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(n)));
    return t;
  }
  // Writes length byte and characters into a field of `room` bytes; the rest
  // of the field is zeroed.
  void ToField(uint8_t* field, int room) const {
    int n = len_ < room - 1 ? len_ : room - 1;
    std::memset(field, 0, static_cast<size_t>(room));
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, chars_.data(), static_cast<size_t>(n));
  }

  int Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  const char* Data() const { return chars_.data(); }
  std::string_view View() const { return {chars_.data(), len_}; }
  std::string Str() const { return std::string(View()); }

  // 0-based character access; out of range reads give 0.
  char operator[](int i) const { return (i >= 0 && i < len_) ? chars_[static_cast<size_t>(i)] : '\0'; }
  uint8_t Byte(int i) const { return static_cast<uint8_t>((*this)[i]); }
  char Last() const { return len_ ? chars_[len_ - 1u] : '\0'; }

  Text& Append(std::string_view s) {
    size_t room = static_cast<size_t>(kMax - len_);
    size_t n = s.size() < room ? s.size() : room;
    std::memcpy(chars_.data() + len_, s.data(), n);
    len_ = static_cast<uint8_t>(len_ + n);
    return *this;
  }
  Text& Append(const Text& t) { return Append(t.View()); }
  Text& Append(char c) {
    if (len_ < kMax) chars_[len_++] = c;
    return *this;
  }
  Text& Append(int count, char c) {
    const int room = kMax - len_;
    const int n = count < room ? count : room;
    if (n > 0) {
      std::memset(chars_.data() + len_, c, static_cast<size_t>(n));
      len_ = static_cast<uint8_t>(len_ + n);
    }
    return *this;
  }
  Text& operator+=(const Text& t) { return Append(t); }
  Text& operator+=(char c) { return Append(c); }
  Text& operator+=(const char* s) { return Append(std::string_view(s)); }

  // Characters [pos, pos + count) with 0-based pos, clipped to the text.
  Text Sub(int pos, int count = kMax) const {
    Text t;
    if (pos < 0) {
      count += pos;
      pos = 0;
    }
    if (pos >= len_ || count <= 0) return t;
    int n = len_ - pos < count ? len_ - pos : count;
    t.Append(std::string_view(chars_.data() + pos, static_cast<size_t>(n)));
    return t;
  }
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) len_ = static_cast<uint8_t>(n);
  }
  void DropLast(int n) { Truncate(len_ - n); }
  void Clear() { len_ = 0; }
  bool StartsWith(std::string_view p) const { return View().substr(0, p.size()) == p; }

  friend bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }
  friend bool operator==(const Text& a, const char* b) { return a.View() == std::string_view(b); }
  friend Text operator+(Text a, const Text& b) { return a.Append(b); }
  friend Text operator+(Text a, const char* b) { return a.Append(std::string_view(b)); }
  friend Text operator+(Text a, char c) { return a.Append(c); }
  friend Text operator+(const char* a, const Text& b) { return Text(a).Append(b); }

 private:
  uint8_t len_ = 0;
  std::array<char, kMax> chars_;
};

}  // namespace orv
