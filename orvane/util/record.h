// Fixed-size binary records read through named fields at their offsets,
// little-endian, never by casting a packed struct over the bytes.
//
// A record lists its fields once, in an X-macro:
//   #define MY_FIELDS(X) X(Name, TextField, 0, 31) X(Count, Int16Field, 31)
// and gets named accessors (Name(), SetName()) plus a field table that tools
// walk to read and write the record as text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "orvane/util/text.h"

namespace orv {

enum class FieldKind { kText, kByte, kFlag, kChar, kInt16, kInt32, kDouble };

struct TextField {
  using Value = Text;
  static constexpr FieldKind kKind = FieldKind::kText;
  int offset;
  int room;  // length byte included
};
struct ByteField {
  using Value = uint8_t;
  static constexpr FieldKind kKind = FieldKind::kByte;
  int offset;
  static constexpr int room = 1;
};
struct FlagField {
  using Value = bool;
  static constexpr FieldKind kKind = FieldKind::kFlag;
  int offset;
  static constexpr int room = 1;
};
struct CharField {
  using Value = char;
  static constexpr FieldKind kKind = FieldKind::kChar;
  int offset;
  static constexpr int room = 1;
};
struct Int16Field {
  using Value = int16_t;
  static constexpr FieldKind kKind = FieldKind::kInt16;
  int offset;
  static constexpr int room = 2;
};
struct Int32Field {
  using Value = int32_t;
  static constexpr FieldKind kKind = FieldKind::kInt32;
  int offset;
  static constexpr int room = 4;
};
struct DoubleField {
  using Value = double;
  static constexpr FieldKind kKind = FieldKind::kDouble;
  int offset;
  static constexpr int room = 8;
};

// One entry of a record's field table. Arrays of texts (count > 1) are fields
// spaced `stride` bytes apart, numbered from `first`.
struct FieldInfo {
  const char* name;
  FieldKind kind;
  int offset;
  int room;
  int count = 1;
  int stride = 0;
  int first = 1;
};

template <int N>
class RecordBytes {
 public:
  static constexpr int kSize = N;

  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }
  void Clear() { bytes_.fill(0); }

  Text Get(TextField f) const { return Text::FromField(At(f.offset), f.room); }
  void Set(TextField f, const Text& v) { v.ToField(At(f.offset), f.room); }
  uint8_t Get(ByteField f) const { return *At(f.offset); }
  void Set(ByteField f, uint8_t v) { *At(f.offset) = v; }
  bool Get(FlagField f) const { return *At(f.offset) != 0; }
  void Set(FlagField f, bool v) { *At(f.offset) = v ? 1 : 0; }
  char Get(CharField f) const { return static_cast<char>(*At(f.offset)); }
  void Set(CharField f, char v) { *At(f.offset) = static_cast<uint8_t>(v); }
  int16_t Get(Int16Field f) const { return static_cast<int16_t>(GetLe(f.offset, 2)); }
  void Set(Int16Field f, int16_t v) { SetLe(f.offset, 2, static_cast<uint16_t>(v)); }
  int32_t Get(Int32Field f) const { return static_cast<int32_t>(GetLe(f.offset, 4)); }
  void Set(Int32Field f, int32_t v) { SetLe(f.offset, 4, static_cast<uint32_t>(v)); }
  double Get(DoubleField f) const {
    uint64_t bits = GetLe(f.offset, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  void Set(DoubleField f, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    SetLe(f.offset, 8, bits);
  }

  // Raw access by a field-table entry, for tools.
  uint8_t* At(int offset) { return bytes_.data() + offset; }
  const uint8_t* At(int offset) const { return bytes_.data() + offset; }

 private:
  uint64_t GetLe(int offset, int n) const {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes_[static_cast<size_t>(offset + i)];
    return v;
  }
  void SetLe(int offset, int n, uint64_t v) {
    for (int i = 0; i < n; ++i) bytes_[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(v >> (8 * i));
  }

  std::array<uint8_t, N> bytes_{};
};

// Field-declaring helpers for the X-macro lists.
#define ORV_FIELD_ACCESSORS(Name, Type, ...)                          \
  static constexpr Type k##Name{__VA_ARGS__};                          \
  Type::Value Name() const { return Get(k##Name); }                    \
  void Set##Name(Type::Value v) { Set(k##Name, v); }
#define ORV_FIELD_INFO(Name, Type, ...) \
  ::orv::FieldInfo{#Name, Type::kKind, Type{__VA_ARGS__}.offset, Type{__VA_ARGS__}.room},

}  // namespace orv
