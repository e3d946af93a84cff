#include "orvane/doorkit/supervision/log.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

const Text kSeparatorDashes(29, '-');

// Appends when the file is there, creates it otherwise; one step, since
// other nodes may be starting the same file at this moment.
int OpenForAppending(TextFile& file, const Text& name) {
  return file.AppendOrCreate(name);
}

}  // namespace

void WriteLog(const Text& text) {
  const DropFileRecord& drop = Drop();
  if (drop.LocalSession()) return;
  const Text name = Config().LogPath() + "\\LOG" +
                    IntToText(static_cast<int16_t>(drop.DropNodeNumber()), 0) + ".TXT";
  // One clock reading, so the date and time of a separator agree at midnight.
  const ClockTime now = ClockNow();
  const Text line = text.Empty()
                        ? kSeparatorDashes + DateText(now) + " " + TimeText(now) + kSeparatorDashes
                        : TimeText(now) + "  " + text;
  // The log is best effort: a line that cannot be written is lost quietly.
  TextFile file;
  if (OpenForAppending(file, name) != kDosOk) return;
  file.WriteWholeLine(line.View());
  file.Close();
}

void LockOutCaller() {
  const Text name = Config().HomePath() + "\\BLACKLIS.TXT";
  DropFileRecord& drop = Drop();
  TextFile file;
  int err = OpenForAppending(file, name);
  if (err != kDosOk) RunError(err, name);
  // The name came from the drop file: a line break in it must not add lines
  // to the board's blacklist.
  const Text stored = drop.UserName();
  Text shown;
  for (const char c : stored.View()) shown += ShownControl(c);
  err = file.WriteLine(shown.View());
  if (err != kDosOk) RunError(err, name);
  err = file.Close();
  if (err != kDosOk) RunError(err, name);
  drop.SetSecurityLevel(0);
  drop.SetLockedOut(true);
}

}  // namespace orv
