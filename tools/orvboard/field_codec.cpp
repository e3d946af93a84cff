/*
 * Translates between the binary fields of a fixed-size record and their written form, driven by a
 * table that gives each field's kind, offset and room. FindField turns a written name into a
 * FieldRef holding a byte offset, and FormatField and SetField then decode or encode the bytes at
 * that offset. DumpFields runs both directions, encoding each formatted value into a zeroed copy
 * and letting RawDifferences report where that copy departs from the real record. SetRawBytes puts
 * such reported bytes back. Multi-byte numbers are assembled byte by byte, lowest first, so the
 * host's byte order plays no part.
 */
#include "tools/orvboard/field_codec.h"

#include <cstring>

#include "tools/orvboard/value_text.h"
#include "orvane/util/text.h"

namespace orv::board {
namespace {

// Walks from the highest byte down, so the bytes 34 12 give 0x12 and then 0x1234. The result is
// unsigned; callers cast it to the field's width to recover the sign.
uint64_t GetLe(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Bytes of v beyond n are dropped, so the caller must have checked the range. A negative value
// arrives in two's complement: -2 in two bytes is stored as FE FF.
void SetLe(uint8_t* p, int n, uint64_t v) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The range check comes before the store, so a refused number leaves the record as it was. min and
// max must fit in `bytes` bytes, because SetLe cuts off the rest.
bool SetNumber(uint8_t* p, int bytes, std::string_view written, int64_t min, int64_t max,
               std::string* error) {
  int64_t v = 0;
  if (!ParseInteger(written, min, max, &v)) {
    *error = "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
             ", got '" + std::string(Trim(written)) + "'";
    return false;
  }
  SetLe(p, bytes, static_cast<uint64_t>(v));
  return true;
}

// Words match in any ASCII case. Anything else must be a number from 0 to 255 and is kept as it
// stands, so a flag byte of 255 stays 255 and is not reduced to 1.
bool ParseFlag(std::string_view written, int64_t* v) {
  std::string w(Trim(written));
  for (char& c : w) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (w == "yes" || w == "on" || w == "true") {
    *v = 1;
    return true;
  }
  if (w == "no" || w == "off" || w == "false") {
    *v = 0;
    return true;
  }
  return ParseInteger(w, 0, 255, v);
}

const char* kHex = "0123456789ABCDEF";

}  // namespace

std::string FieldRef::Name() const {
  std::string n = info->name;
  if (info->count > 1) n += "[" + std::to_string(index) + "]";
  return n;
}

std::optional<FieldRef> FindField(std::span<const FieldInfo> fields, std::string_view written,
                                  std::string* error) {
  written = Trim(written);
  std::string_view name = written;
  // Stays empty when no brackets were written, which keeps a plain "Name" apart from "Name[0]".
  std::optional<int64_t> index;
  size_t open = written.find('[');
  if (open != std::string_view::npos) {
    if (written.back() != ']') {
      *error = "bad field name '" + std::string(written) + "': expected Name[number]";
      return std::nullopt;
    }
    name = Trim(written.substr(0, open));
    int64_t n = 0;
    // For "LanguagePaths[2]" open is 13 and the size 16, leaving one character, "2". The wide
    // limits let a negative or too large index through to the range message below, while keeping
    // it small enough for the cast to int.
    if (!ParseInteger(written.substr(open + 1, written.size() - open - 2), -1000000, 1000000, &n)) {
      *error = "bad index in '" + std::string(written) + "'";
      return std::nullopt;
    }
    index = n;
  }
  for (const FieldInfo& f : fields) {
    if (name != f.name) continue;
    FieldRef ref;
    ref.info = &f;
    ref.offset = f.offset;
    if (f.count > 1) {
      if (!index) {
        *error = std::string(f.name) + " is a list: write " + f.name + "[" +
                 std::to_string(f.first) + "] to " + f.name + "[" +
                 std::to_string(f.first + f.count - 1) + "]";
        return std::nullopt;
      }
      if (*index < f.first || *index >= f.first + f.count) {
        *error = std::string(f.name) + "[" + std::to_string(*index) + "] is out of range " +
                 std::to_string(f.first) + ".." + std::to_string(f.first + f.count - 1);
        return std::nullopt;
      }
      ref.index = static_cast<int>(*index);
      // Indexes count from f.first, not from zero: with first 1 and stride 40, index 3 lies 80
      // bytes past f.offset.
      ref.offset = f.offset + (ref.index - f.first) * f.stride;
    } else if (index) {
      *error = std::string(f.name) + " is not a list and takes no [index]";
      return std::nullopt;
    }
    return ref;
  }
  *error = "unknown field '" + std::string(name) + "'";
  return std::nullopt;
}

// The record must reach past the field's last byte, as nothing here checks it; DumpFields skips
// fields that would not fit before it calls this.
std::string FormatField(const FieldRef& field, const uint8_t* record) {
  const uint8_t* p = record + field.offset;
  switch (field.info->kind) {
    case FieldKind::kText: {
      Text t = Text::FromField(p, field.info->room);
      return EscapeText(t.View());
    }
    // Flags are written as numbers too, not as yes or no, so byte values other than 0 and 1 keep
    // their value.
    case FieldKind::kByte:
    case FieldKind::kFlag:
      return std::to_string(p[0]);
    case FieldKind::kChar:
      return p[0] == 0 ? std::string("\\x00")
                       : EscapeText(std::string_view(reinterpret_cast<const char*>(p), 1));
    case FieldKind::kInt16:
      // The cast brings back the sign: FF FF reads as 65535 and becomes -1.
      return std::to_string(static_cast<int16_t>(GetLe(p, 2)));
    case FieldKind::kInt32:
      return std::to_string(static_cast<int32_t>(GetLe(p, 4)));
    case FieldKind::kDouble: {
      uint64_t bits = GetLe(p, 8);
      double d;
      std::memcpy(&d, &bits, 8);
      return FormatDouble(d);
    }
  }
  return {};
}

// Each case checks the value before it writes, so on false the record is unchanged and `error`
// holds the reason.
bool SetField(const FieldRef& field, std::string_view written, const std::string& board,
              uint8_t* record, std::string* error) {
  uint8_t* p = record + field.offset;
  switch (field.info->kind) {
    case FieldKind::kText: {
      std::string bytes = UnescapeText(Trim(written), board);
      // One byte of the room is not available for text: a room of 31 takes 30 characters. The
      // length is counted after unescaping, so an escape counts as the bytes it stands for.
      int most = field.info->room - 1;
      if (static_cast<int>(bytes.size()) > most) {
        *error = "text of " + std::to_string(bytes.size()) +
                 " characters, the field holds at most " + std::to_string(most);
        return false;
      }
      Text(bytes).ToField(p, field.info->room);
      return true;
    }
    case FieldKind::kByte:
      return SetNumber(p, 1, written, 0, 255, error);
    case FieldKind::kFlag: {
      int64_t v = 0;
      if (!ParseFlag(written, &v)) {
        *error = "expected a flag (0, 1, yes, no, on, off) or a byte value, got '" +
                 std::string(Trim(written)) + "'";
        return false;
      }
      p[0] = static_cast<uint8_t>(v);
      return true;
    }
    case FieldKind::kChar: {
      std::string bytes = UnescapeText(Trim(written), board);
      if (bytes.size() > 1) {
        *error = "expected one character, got " + std::to_string(bytes.size());
        return false;
      }
      // An empty value stores a zero byte.
      p[0] = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
      return true;
    }
    case FieldKind::kInt16:
      return SetNumber(p, 2, written, INT16_MIN, INT16_MAX, error);
    case FieldKind::kInt32:
      return SetNumber(p, 4, written, INT32_MIN, INT32_MAX, error);
    case FieldKind::kDouble: {
      double d = 0;
      if (!ParseDouble(written, &d)) {
        *error = "expected a number, got '" + std::string(Trim(written)) + "'";
        return false;
      }
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      SetLe(p, 8, bits);
      return true;
    }
  }
  // Reached only by a kind that has no case above.
  return false;
}

std::vector<std::string> RawDifferences(const uint8_t* actual, const uint8_t* expected, int size,
                                        int base_offset) {
  std::vector<std::string> lines;
  for (int i = 0; i < size;) {
    if (actual[i] == expected[i]) {
      ++i;
      continue;
    }
    // One line per run, split every 32 bytes to stay readable.
    int start = i;
    std::string hex;
    // The outer loop has already found a difference at i, so this takes at least one byte and
    // always advances. A run of 40 bytes from offset 100 gives "@100" with 32 bytes and "@132"
    // with the other 8.
    while (i < size && actual[i] != expected[i] && i - start < 32) {
      if (!hex.empty()) hex += ' ';
      hex += kHex[actual[i] >> 4];
      hex += kHex[actual[i] & 15];
      ++i;
    }
    lines.push_back("@" + std::to_string(base_offset + start) + " = " + hex);
  }
  return lines;
}

std::vector<std::string> DumpFields(std::span<const FieldInfo> fields, const uint8_t* record,
                                    int size) {
  std::vector<std::string> lines;
  std::vector<uint8_t> rebuilt(static_cast<size_t>(size), 0);
  for (const FieldInfo& f : fields) {
    for (int n = 0; n < f.count; ++n) {
      FieldRef ref{&f, f.count > 1 ? f.first + n : 0, f.offset + n * f.stride};
      // An entry that would cross the record's end is left out. The copy stays zero there unless
      // another field covers it, so its nonzero bytes appear as raw lines.
      if (ref.offset + f.room > size) continue;
      std::string value = FormatField(ref, record);
      std::string unused;
      // The message is dropped on purpose: a value that SetField refuses leaves the copy
      // untouched, and the comparison at the end shows the bytes.
      SetField(ref, value, std::string(), rebuilt.data(), &unused);
      // Empty entries of a list say nothing; plain fields are all listed.
      if (f.count > 1 && record[ref.offset] == 0) continue;
      lines.push_back(ref.Name() + " = " + value);
    }
  }
  for (std::string& l : RawDifferences(record, rebuilt.data(), size)) lines.push_back(l);
  return lines;
}

bool SetRawBytes(std::string_view offset, std::string_view hex, uint8_t* record, int size,
                 std::string* error) {
  int64_t at = 0;
  if (!ParseInteger(offset, 0, size - 1, &at)) {
    *error = "bad byte offset '@" + std::string(offset) + "': the record has bytes 0 to " +
             std::to_string(size - 1);
    return false;
  }
  // The digits are collected here first, so a bad pair or an overlong list is refused before the
  // record changes.
  std::vector<uint8_t> bytes;
  hex = Trim(hex);
  size_t i = 0;
  while (i < hex.size()) {
    if (hex[i] == ' ' || hex[i] == '\t') {
      ++i;
      continue;
    }
    auto digit = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int hi = digit(hex[i]);
    // The two digits of a byte must touch: "01FF" and "01 FF" are both accepted, "0 1" and a lone
    // last digit are not.
    int lo = i + 1 < hex.size() ? digit(hex[i + 1]) : -1;
    if (hi < 0 || lo < 0) {
      *error = "expected hex byte pairs like '01 FF', got '" + std::string(hex) + "'";
      return false;
    }
    bytes.push_back(static_cast<uint8_t>((hi << 4) | lo));
    i += 2;
  }
  // `at` is at most size - 1, and ending exactly at the end is allowed: in 256 bytes, offset 254
  // takes two bytes but not three.
  if (at + static_cast<int64_t>(bytes.size()) > size) {
    *error = "bytes run past the end of the record (" + std::to_string(size) + " bytes)";
    return false;
  }
  // An empty list writes nothing (and an empty vector has no data to copy).
  if (!bytes.empty()) std::memcpy(record + at, bytes.data(), bytes.size());
  return true;
}

}  // namespace orv::board
