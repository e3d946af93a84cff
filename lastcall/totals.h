// Board-wide totals: the first record of each node's statistics file, added up.
#pragma once

#include <cstdint>

#include "lastcall/caller_records.h"
#include "orvane/util/text.h"

namespace orv {

// Counts are 16-bit sums and wrap; volumes and seconds are 32-bit sums.
struct ListTotals {
  int16_t Calls = 0;
  int16_t CallsYesterday = 0;
  int16_t Uploads = 0;
  int16_t Downloads = 0;
  int16_t RecordCalls = 0;
  int16_t RecordUploads = 0;
  int16_t RecordDownloads = 0;
  int32_t UploadBytes = 0;
  int32_t DownloadBytes = 0;
  int32_t OnlineSeconds = 0;
  int32_t RecordUploadBytes = 0;
  int32_t RecordDownloadBytes = 0;
  int32_t RecordOnlineSeconds = 0;
};

void AddNodeStats(const NodeStatsRecord& stats, ListTotals* totals);
// `home` + "\BBS<n>.DAT".
Text NodeStatsFileName(const Text& home, int node);
// Nodes `first` to `last`; a file that cannot be opened or holds no whole
// record is left out. A read that fails on an open file is a run-time error.
ListTotals ReadTotals(const Text& home, int first, int last);

}  // namespace orv
