// The named codes of the expansion: names tried in order as prefixes, each
// producing a value or an action.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/util/text.h"

namespace orv {

struct CodeContext {
  ExpansionState& state;
  const Text& text;
  bool perform_actions;
  uint16_t code_start;  // position of the code's "@", from 1
};

// Tries the names against the text at ScanPosition, in upper case. On the
// first match ScanPosition moves past the name, CodeText and LastLength are
// set, and the result is true. False when no name matches (nothing changed).
bool MatchNamedCode(CodeContext& context);
// The table's name that `text` (what follows a code's "@") begins with, in
// upper case, as MatchNamedCode would take it; nothing is produced. Empty
// when no name matches.
std::string_view NamedCodeName(std::string_view text, bool perform_actions);

// The value of "BYTESAVAIL" for the caller of the drop file.
Text BytesAvailableText();

}  // namespace orv
