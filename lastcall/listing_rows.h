// The listing's header and call rows as texts, column by column.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lastcall/caller_records.h"
#include "lastcall/list_config.h"
#include "orvane/doorkit/output/coded_text.h"
#include "orvane/util/text.h"

namespace orv {

// The title's words: 79 characters ending in "Version 1 ".
Text ListTitleText();
// The four header lines, each written with a line end.
std::array<Text, 4> HeaderLines(const ListColors& colors);

// "Locl" for a rate below 1000 or no number, else thousands "." hundreds.
Text RateText(const Text& baud);
// The node in one column: node 12 shows its first digit.
Text NodeColumn(uint8_t node);
Text MarkerText(int32_t star_value, const ListColors& colors);
// The six action letters, W R C/c U/u D/d H/L, "-" for each one not set.
std::array<Text, 6> ActionLetters(const LastCallerRecord& call);
// The call's length: OnlineSeconds, or worked out from the two time texts
// (across midnight) when that is negative.
int32_t CallSeconds(const LastCallerRecord& call);
// H:MM of a length in seconds.
Text DurationText(int32_t seconds);
// Kilobytes in 4 columns, or megabytes in 2 and "mb" from 10,000,000 bytes.
Text ByteColumn(int32_t bytes);

// A piece of a row: the board's colours and letters, whose codes are
// expanded, or a text from the record, which a caller may have chosen and
// which goes out as it is.
struct RowPiece {
  Text text;
  bool from_record = false;
};
// One row as the pieces written without a line end, in order; the row is
// finished with a line end of "@X07".
std::vector<RowPiece> RowPieces(const LastCallerRecord& call, const ListColors& colors);

// The run's colours, each expanded once, and the "@X07" the marker and the
// row end carry.
struct RowColours {
  explicit RowColours(const ListColors& colors);
  // 1-based, as ListColors.
  const PreparedColour& operator()(int n) const;
  std::array<PreparedColour, ListColors::kCount> colours;
  PreparedColour plain_white;
};

// The same pieces held in place, for the door's rows: each text is appended
// straight into its piece, with no text made on the way and nothing on the
// heap. A record piece's text is its Source().
struct Row {
  static constexpr int kMaxPieces = 11;
  std::array<CodedText, kMaxPieces> pieces;
  std::array<bool, kMaxPieces> from_record{};
  int count = 0;
  // Takes what is added past the last piece; never written out.
  CodedText spare;

  // A new, empty piece at the end; past kMaxPieces the spare, so a row that
  // grows a column loses its tail instead of writing past the pieces.
  CodedText& Add(bool from_record);
};
void BuildRow(const LastCallerRecord& call, const RowColours& colours, Row* row);
inline const char* RowEnd() {
  return "@X07";
}

}  // namespace orv
