/*
 * Builds the text below the rows: a blank line, two lines of totals, two lines explaining the
 * action letters, and a closing line. FooterLines takes sums that are already made and only
 * formats them, with VolumeText for byte counts and Legend and Pair for the letters. Nothing is
 * written here; the caller sends the lines out in order.
 */
#include "lastcall/footer.h"

#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {

Text VolumeText(int32_t bytes, int mb_width, int kb_width) {
  // Division drops the remainder. 12,345,678 upload bytes give 12 in 5 columns plus "mb", 7 in
  // all, which is the width of the kilobyte form, so what follows stays in place.
  if (bytes >= 10000000)
    return PadCut(LongToText(bytes / 1000000, mb_width), mb_width, true) + "mb";
  return PadCut(LongToText(bytes / 1000, kb_width), kb_width, true);
}

namespace {

Text Legend(const ListColors& c, const char* letter, const char* text) {
  return c(14) + "[-" + c(15) + letter + c(14) + "-] " + c(13) + text;
}

// The big letter stands for a transfer with a count above zero, the small one for a flagged
// transfer without, as ActionChars chooses them.
Text Pair(const ListColors& c, const char* big, const char* small, const char* text) {
  return c(14) + "[" + c(15) + big + c(14) + "/" + c(15) + small + c(14) + "] " + c(13) + text;
}

}  // namespace

std::array<Text, 5> FooterLines(const ListTotals& t, const ListColors& c) {
  // Hours come from 32-bit seconds and keep all their digits.
  return {
      Text(),
      c(10) + " Calls: " + IntToText(t.Calls, 4) + " / Y'day: " + IntToText(t.CallsYesterday, 4) +
          " | U: " + IntToText(t.Uploads, 5) + " / " + UploadVolume(t.UploadBytes) +
          " | D: " + IntToText(t.Downloads, 5) + " / " + DownloadVolume(t.DownloadBytes) +
          " | Hrs:" + LongToText(t.OnlineSeconds / 3600, 4) + " @X07",
      c(10) + " The Records - Calls: " + IntToText(t.RecordCalls, 4) +
          " | U: " + IntToText(t.RecordUploads, 5) + " / " + UploadVolume(t.RecordUploadBytes) +
          " | D: " + IntToText(t.RecordDownloads, 5) + " / " +
          DownloadVolume(t.RecordDownloadBytes) +
          " | Hrs: " + LongToText(t.RecordOnlineSeconds / 3600, 3) + " @X07",
      Text("@X0F ") + c(16) + "The Actions: " + Legend(c, "c", "Wanted Chat!   ") +
          Legend(c, "C", "Chat Sysop!    ") + Legend(c, "R", "Read Msgs... "),
      Text(" ") + c(12) + "------------ " + Pair(c, "D", "d", "Download/Fail  ") +
          Pair(c, "U", "u", "Upload/Fail..  ") + Legend(c, "L", "Lost Carrier "),
  };
}

Text FinalLine() {
  return Text("@X07") + '\x01';
}

}  // namespace orv
