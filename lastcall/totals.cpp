#include "lastcall/totals.h"

#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

// Sums in unsigned arithmetic, so an overflow wraps instead of being undefined.
int16_t Add16(int16_t a, int16_t b) {
  // The two operands are widened to int for the sum, and the outer cast cuts it back to 16 bits:
  // 32767 + 1 gives -32768.
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// "BBS<n>.DAT" into `out` (room for any int), as NodeStatsFileName names it:
// made by hand, as a formatted print of it cost more than its read.
void NodeStatsBareName(int node, char* out) {
  char digits[12];
  int count = 0;
  uint32_t value = node < 0 ? 0u - static_cast<uint32_t>(node) : static_cast<uint32_t>(node);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char* p = out;
  for (const char c : {'B', 'B', 'S'}) *p++ = c;
  if (node < 0) *p++ = '-';
  while (count > 0) *p++ = digits[--count];
  for (const char c : {'.', 'D', 'A', 'T', '\0'}) *p++ = c;
}

}  // namespace

void AddNodeStats(const NodeStatsRecord& stats, ListTotals* t) {
  t->Calls = Add16(t->Calls, stats.Calls());
  t->CallsYesterday = Add16(t->CallsYesterday, stats.CallsYesterday());
  t->Uploads = Add16(t->Uploads, stats.Uploads());
  t->Downloads = Add16(t->Downloads, stats.Downloads());
  // Record figures are summed over the nodes, not compared: 40 and 25 give 65.
  t->RecordCalls = Add16(t->RecordCalls, stats.RecordCalls());
  t->RecordUploads = Add16(t->RecordUploads, stats.RecordUploads());
  t->RecordDownloads = Add16(t->RecordDownloads, stats.RecordDownloads());
  t->UploadBytes = Add32(t->UploadBytes, stats.UploadBytes());
  t->DownloadBytes = Add32(t->DownloadBytes, stats.DownloadBytes());
  t->OnlineSeconds = Add32(t->OnlineSeconds, stats.OnlineSeconds());
  t->RecordUploadBytes = Add32(t->RecordUploadBytes, stats.RecordUploadBytes());
  t->RecordDownloadBytes = Add32(t->RecordDownloadBytes, stats.RecordDownloadBytes());
  t->RecordOnlineSeconds = Add32(t->RecordOnlineSeconds, stats.RecordOnlineSeconds());
}

Text NodeStatsFileName(const Text& home, int node) {
  return home + "\\BBS" + LongToText(node, 0) + ".DAT";
}

ListTotals ReadTotals(const Text& home, int first, int last) {
  ListTotals totals;
  // A board of 225 nodes has node 1 read 225 of these at every start: one
  // open on the home directory's handle, one read and one close each.
  const HeldDirectory directory(home);
  for (int n = first; n <= last; ++n) {
    char name[24];
    NodeStatsBareName(n, name);
    NodeStatsRecord stats;
    size_t got = 0;
    bool opened = false;
    const int err =
        directory.ReadFileStart(name, stats.Data(), NodeStatsRecord::kSize, &got, &opened);
    if (!opened) continue;
    if (err != kDosOk) RunError(err, NodeStatsFileName(home, n));
    if (got < NodeStatsRecord::kSize) continue;
    AddNodeStats(stats, &totals);
  }
  return totals;
}

}  // namespace orv
