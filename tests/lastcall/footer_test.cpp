/*
 * Checks the footer's texts to the character: the volume columns, the line of current totals, the
 * line of records, the legend and the closing line. The totals are filled in by hand, so no
 * statistics file is involved.
 */
#include "lastcall/footer.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Below 10,000,000 bytes the figure is in thousands, from there on in millions with "mb". It is
// right-aligned in 7 columns for uploads and 6 for downloads. Division drops the fraction, so -1
// shows 0, and -2147483648 gives -2147483, which loses its last digits to the column.
TEST(VolumeTextTest, UploadAndDownloadWidths) {
  struct Case {
    int32_t bytes;
    const char* upload;
    const char* download;
  } cases[] = {
      {0, "      0", "     0"},
      {9999999, "   9999", "  9999"},
      {10000000, "   10mb", "  10mb"},
      {123456789, "  123mb", " 123mb"},
      {2147483647, " 2147mb", "2147mb"},
      {-1, "      0", "     0"},
      {-2147483647 - 1, "-214748", "-21474"},  // cut to the column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UploadVolume(c.bytes).Str(), c.upload) << c.bytes;
    EXPECT_EQ(DownloadVolume(c.bytes).Str(), c.download) << c.bytes;
  }
}

TEST(FooterLinesTest, TotalsAndLegend) {
  ListTotals t;
  t.Calls = 1234;
  t.CallsYesterday = 56;
  t.Uploads = 7;
  t.UploadBytes = 123456789;
  t.Downloads = 32000;
  t.DownloadBytes = 9999999;
  // 21659 seconds are 6 hours and 59 seconds; the footer shows whole hours only.
  t.OnlineSeconds = 7200 * 3 + 59;
  t.RecordCalls = -5;
  t.RecordUploads = 12345;
  t.RecordUploadBytes = 5000;
  t.RecordDownloads = 0;
  t.RecordDownloadBytes = 10000000;
  t.RecordOnlineSeconds = 3600 * 1234;
  const auto lines = FooterLines(t, DefaultListColors());
  EXPECT_TRUE(lines[0].Empty());
  EXPECT_EQ(
      lines[1].Str(),
      "@X16 Calls: 1234 / Y'day:   56 | U:     7 /   123mb | D: 32000 /   9999 | Hrs:   6 @X07");
  EXPECT_EQ(
      lines[2].Str(),
      "@X16 The Records - Calls:   -5 | U: 12345 /       5 | D:     0 /   10mb | Hrs: 1234 @X07");
  EXPECT_EQ(lines[3].Str(),
            "@X0F @X04The Actions: @X01[-@X03c@X01-] @X02Wanted Chat!   @X01[-@X03C@X01-] @X02Chat "
            "Sysop!    @X01[-@X03R@X01-] @X02Read Msgs... ");
  EXPECT_EQ(
      lines[4].Str(),
      " @X01------------ @X01[@X03D@X01/@X03d@X01] @X02Download/Fail  @X01[@X03U@X01/@X03u@X01] "
      "@X02Upload/Fail..  @X01[-@X03L@X01-] @X02Lost Carrier ");
  EXPECT_EQ(FinalLine().Str(), std::string("@X07\x01"));
}

TEST(FooterLinesTest, HugeHoursKeepTheirDigits) {
  ListTotals t;
  // 2147483647 / 3600 is 596523, wider than the hours column: the number pushes the line out and
  // is not cut as the volumes are.
  t.OnlineSeconds = 2147483647;
  const Text line = FooterLines(t, DefaultListColors())[1];
  EXPECT_TRUE(line.View().ends_with("| Hrs:596523 @X07")) << line.Str();
}

}  // namespace
}  // namespace orv
