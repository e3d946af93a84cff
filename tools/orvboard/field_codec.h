// Record fields as "Name = value" lines: looking a field up by its written
// name, writing its value as text and setting it from text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/util/record.h"

namespace orv::board {

struct FieldRef {
  const FieldInfo* info = nullptr;
  int index = 0;  // array element, from info->first; 0 for a plain field
  int offset = 0;
  std::string Name() const;  // "UserName" or "LanguagePaths[2]"
};

// "Name" or "Name[n]"; nullopt with a message for unknown names or indexes.
std::optional<FieldRef> FindField(std::span<const FieldInfo> fields, std::string_view written,
                                  std::string* error);
std::string FormatField(const FieldRef& field, const uint8_t* record);
// Sets the field from its written value; ${BOARD} becomes `board`.
bool SetField(const FieldRef& field, std::string_view written, const std::string& board,
              uint8_t* record, std::string* error);

// Every field as a line, then "@offset = hex bytes" lines for the bytes the
// fields alone would not give back, so the dump builds the same bytes.
std::vector<std::string> DumpFields(std::span<const FieldInfo> fields, const uint8_t* record,
                                    int size);
// "@offset = 01 02 ..." lines after DumpFields-style encoding of `expected`
// versus `actual`: the runs of bytes that differ.
std::vector<std::string> RawDifferences(const uint8_t* actual, const uint8_t* expected, int size,
                                        int base_offset = 0);
// Applies "@offset = hex bytes".
bool SetRawBytes(std::string_view offset, std::string_view hex, uint8_t* record, int size,
                 std::string* error);

}  // namespace orv::board
