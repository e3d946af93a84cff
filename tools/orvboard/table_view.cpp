/*
 * Prints call logs and node statistics as fixed-width tables on stdout, one line a record. The
 * callers pass a file's whole contents as bytes; each table divides them by the record size,
 * copies one record at a time into a record object and reads its fields through that. Text columns
 * are cut or padded to their width and numbers are set to the right, so the rows line up under the
 * headings. Bytes left over after the last whole record are never decoded, only counted in a
 * closing note.
 */
#include "tools/orvboard/table_view.h"

#include <cstdio>
#include <cstring>

#include "orvane/util/cp437.h"

namespace orv::board {
namespace {

// Board characters for a terminal: CP437 glyphs, control bytes as dots.
std::string Readable(const Text& t, size_t width) {
  // Width is counted in characters shown, not in bytes of out, since one board character can
  // become several bytes of UTF-8. The loop stops at width, so the padding below cannot go
  // negative.
  std::string out;
  size_t shown = 0;
  for (int i = 0; i < t.Length() && shown < width; ++i, ++shown) {
    uint8_t c = t.Byte(i);
    if (c < 0x20 || c == 0x7F) {
      out += '.';
    } else {
      AppendCp437AsUtf8(c, &out);
    }
  }
  out.append(width - shown, ' ');
  return out;
}

void PrintLine(const std::string& s) {
  std::fputs((s + "\n").c_str(), stdout);
}

std::string Right(long long v, int width) {
  std::string s = std::to_string(v);
  // A number wider than its column is printed whole and pushes the rest of the line along. The
  // test also keeps the unsigned subtraction from wrapping.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

}  // namespace

// Builds the letters in a fixed order, at most seven of them, so they fit the table's
// ten-character column. A capital U or D means the count is above zero; the small letter means the
// mark is set without a count.
std::string CallFlags(const LastCallerRecord& call) {
  std::string f;
  if (call.FlagW()) f += 'W';
  if (call.ReadMsgs()) f += 'R';
  if (call.WantedChat()) f += 'c';
  if (call.ChatSysop()) f += 'C';
  if (call.Uploaded()) f += call.UploadCount() > 0 ? 'U' : 'u';
  if (call.Downloaded()) f += call.DownloadCount() > 0 ? 'D' : 'd';
  // H takes precedence: a call with both marks shows no L.
  if (call.FlagH()) {
    f += 'H';
  } else if (call.LostCarrier()) {
    f += 'L';
  }
  return f;
}

void PrintCallTable(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size() / LastCallerRecord::kSize;
  PrintLine(
      "   # Nd Name                           Location             Login    Logout "
      "Baud       Seconds   Down bytes     Up bytes Flags      Marks");
  for (size_t i = 0; i < n; ++i) {
    LastCallerRecord c;
    // i stays below the number of whole records, so the copy never runs past the end of bytes.
    std::memcpy(c.Data(), bytes.data() + i * LastCallerRecord::kSize, LastCallerRecord::kSize);
    std::string marks;
    if (c.StarValue() == 1) marks += "star ";
    if (c.Unlisted()) marks += "unlisted ";
    // A negative time gets this mark, and the seconds column still shows the stored number.
    if (c.OnlineSeconds() < 0) marks += "from-times";
    PrintLine(Right(static_cast<long long>(i + 1), 4) + " " + Right(c.Node(), 2) + " " +
              Readable(c.UserName(), 30) + " " + Readable(c.Location(), 20) + " " +
              Readable(c.LoginTime(), 8) + " " + Readable(c.LogoutTime(), 6) + " " +
              Readable(c.BaudText(), 8) + " " + Right(c.OnlineSeconds(), 9) + " " +
              Right(c.DownloadBytes(), 12) + " " + Right(c.UploadBytes(), 12) + " " +
              Readable(Text(CallFlags(c)), 10) + " " + marks);
  }
  // A file three bytes longer than one record gives one call and three trailing bytes.
  const size_t trailing = bytes.size() % LastCallerRecord::kSize;
  PrintLine(std::to_string(n) + " call(s)" +
            (trailing ? ", " + std::to_string(trailing) +
                            " trailing bytes not read (a part record, left out here and by the "
                            "listing)"
                      : ""));
}

void PrintStatsTable(const std::vector<uint8_t>& bytes) {
  NodeStatsRecord s;
  const size_t n = bytes.size() / NodeStatsRecord::kSize;
  PrintLine(
      "   #  Calls     D     U   Down bytes     Up bytes   Hrs Y'day | Rec: Calls     D     U"
      "   Down bytes     Up bytes   Hrs");
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(s.Data(), bytes.data() + i * NodeStatsRecord::kSize, NodeStatsRecord::kSize);
    // Online times are cut to whole hours, so 7199 seconds shows as 1.
    PrintLine(Right(static_cast<long long>(i + 1), 4) + " " + Right(s.Calls(), 6) + " " +
              Right(s.Downloads(), 5) + " " + Right(s.Uploads(), 5) + " " +
              Right(s.DownloadBytes(), 12) + " " + Right(s.UploadBytes(), 12) + " " +
              Right(s.OnlineSeconds() / 3600, 5) + " " + Right(s.CallsYesterday(), 5) + " |      " +
              Right(s.RecordCalls(), 5) + " " + Right(s.RecordDownloads(), 5) + " " +
              Right(s.RecordUploads(), 5) + " " + Right(s.RecordDownloadBytes(), 12) + " " +
              Right(s.RecordUploadBytes(), 12) + " " + Right(s.RecordOnlineSeconds() / 3600, 5));
  }
  if (n == 0) PrintLine("(no whole record: the listing skips this file)");
  if (n > 1) PrintLine("(only the first record is read)");
  const size_t trailing = bytes.size() % NodeStatsRecord::kSize;
  // With no whole record the line about skipping the file stands alone, and the leftover bytes are
  // not mentioned.
  if (n > 0 && trailing != 0) {
    PrintLine("(" + std::to_string(trailing) +
              " trailing bytes are a part record, left out here and by the listing)");
  }
}

}  // namespace orv::board
