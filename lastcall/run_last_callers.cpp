#include "lastcall/run_last_callers.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/output/pipeline.h"
#include "lastcall/call_log_walk.h"
#include "lastcall/footer.h"
#include "lastcall/list_config.h"
#include "lastcall/listing_rows.h"
#include "lastcall/totals.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

constexpr int kDefaultCount = 10;

// For the sysop only: the caller never sees it.
[[noreturn]] void NotFound(const Text& message) {
  Screen().Write(" ");
  Screen().WriteLn(message);
  ConsoleEcho(Text(" ") + message);
  DoorClose();
  Terminate(0);
}

int CallCount() {
  const Text arg = ParamStr(2);
  return arg.Empty() ? kDefaultCount : TextToInt(arg);
}

void WriteRow(const LastCallerRecord& call, const ListColors& colors) {
  Row row;
  BuildRow(call, colors, &row);
  for (int i = 0; i < row.count; ++i) {
    const RowPiece& piece = row.pieces[static_cast<size_t>(i)];
    if (piece.from_record) {
      DoorWriteText(piece.text);
    } else {
      DoorWrite(piece.text);
    }
  }
  DoorWriteLn(RowEnd());
}

}  // namespace

void RunLastCallers() {
  Screen().ClrScr();
  const int count = CallCount();
  const ListConfig config = ReadListConfig("ORV-LIST.CFG");
  const Text home = Config().HomePath();

  const Text node_file = home + "\\BBS" + ParamStr(1) + ".DAT";
  if (!FileExists(node_file)) NotFound(node_file + " not found !");

  const ListTotals totals = ReadTotals(home, TextToInt(ParamStr(1)), Config().NodeCount());

  const Text log_name = home + "\\LASTCALL.DAT";
  if (!FileExists(log_name)) NotFound(log_name + " not found !");
  RecordFile log;
  if (int err = log.Open(log_name, LastCallerRecord::kSize); err != kDosOk) RunError(err, log_name);

  for (const Text& line : HeaderLines(config.colors)) DoorWriteLn(line);
  CallLogWalk walk(log, log_name, count, config.hidden);
  LastCallerRecord call;
  while (walk.Next(&call)) WriteRow(call, config.colors);
  for (const Text& line : FooterLines(totals, config.colors)) DoorWriteLn(line);
  DoorWriteLn(FinalLine());

  log.Close();
  DoorClose();
  Terminate(0);
}

}  // namespace orv
