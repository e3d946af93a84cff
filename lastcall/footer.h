// The footer: the board totals and the legend of the action letters.
#pragma once

#include <array>

#include "lastcall/list_config.h"
#include "lastcall/totals.h"
#include "orvane/util/text.h"

namespace orv {

// A volume of the totals lines: megabytes in `mb_width` columns and "mb"
// from 10,000,000 bytes, else kilobytes in `kb_width` columns.
Text VolumeText(int32_t bytes, int mb_width, int kb_width);
// Upload volumes are 5 / 7 columns wide, download volumes 4 / 6.
inline Text UploadVolume(int32_t bytes) {
  return VolumeText(bytes, 5, 7);
}
inline Text DownloadVolume(int32_t bytes) {
  return VolumeText(bytes, 4, 6);
}

// The five footer lines, each written with a line end.
std::array<Text, 5> FooterLines(const ListTotals& totals, const ListColors& colors);
// The last line: its control character 1 brings up the press-a-key prompt.
Text FinalLine();

}  // namespace orv
