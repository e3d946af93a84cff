// Values as written in a board source: texts with \xNN and \\ escapes, an
// optional pair of double quotes that keeps outer blanks, and ${BOARD}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::board {

// The bytes of a written text value. `board` replaces each ${BOARD} written
// in the source (an escaped \x24 is a plain dollar sign). Quotes around the
// whole value are removed. A backslash that starts no escape is itself.
std::string UnescapeText(std::string_view written, const std::string& board);
// The written form of bytes, so UnescapeText gives them back.
std::string EscapeText(std::string_view bytes);

// Bytes as a message shows them: control and 8-bit bytes as \xNN, so a
// message never carries raw bytes to the sysop's terminal.
std::string ShownBytes(std::string_view bytes);

// A decimal integer (optional sign) within [min, max]; false otherwise.
bool ParseInteger(std::string_view written, int64_t min, int64_t max, int64_t* value);
bool ParseDouble(std::string_view written, double* value);
std::string FormatDouble(double value);

std::string_view Trim(std::string_view s);
// The lines of `text`, split at each LF and without it; a last line without
// one counts too.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace orv::board
