/*
 * Prints the last-callers listing for the caller and ends the program; a second entry point
 * records the call without listing. The listing run records its own call, reads the count,
 * configuration and node totals, then walks the call log, building and sending one row per call
 * between header and footer lines. Both entry points end through DoorClose and then Terminate, in
 * that order, so neither returns.
 */
#include "lastcall/run_last_callers.h"

#include <span>

#include "lastcall/call_log_walk.h"
#include "lastcall/footer.h"
#include "lastcall/list_config.h"
#include "lastcall/listing_rows.h"
#include "lastcall/own_call_log.h"
#include "lastcall/totals.h"
#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/output/coded_text.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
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

// The second command-line word is the number of calls asked for; without it ten are asked for.
int CallCount() {
  const Text arg = ParamStr(2);
  return arg.Empty() ? kDefaultCount : TextToInt(arg);
}

void WriteRow(const LastCallerRecord& call, const RowColours& colours, const CodedText& row_end,
              Row* row) {
  // `row` is reused between calls, so only its first `count` pieces belong to this call; the spans
  // stop there.
  BuildRow(call, colours, row);
  const auto count = static_cast<size_t>(row->count);
  DoorWriteLn(std::span<const CodedText>(row->pieces.data(), count),
              std::span<const bool>(row->from_record.data(), count), row_end);
}

}  // namespace

void RunLastCallers() {
  Screen().ClrScr();
  // Without a board of ours the new call is in the log before it is listed.
  RecordOwnCall();
  const int count = CallCount();
  const ListConfig config = ReadListConfig("ORV-LIST.CFG");
  const Text home = Config().HomePath();

  const Text node_file = home + "\\BBS" + ParamStr(1) + ".DAT";
  if (!FileExists(node_file)) NotFound(node_file + " not found !");

  // The sum starts at the node given as the first word: started as node 3 with five nodes, it
  // covers nodes 3 to 5.
  const ListTotals totals = ReadTotals(home, TextToInt(ParamStr(1)), Config().NodeCount());

  const Text log_name = home + "\\LASTCALL.DAT";
  if (!FileExists(log_name)) NotFound(log_name + " not found !");
  RecordFile log;
  if (int err = log.Open(log_name, LastCallerRecord::kSize); err != kDosOk) RunError(err, log_name);

  for (const Text& line : HeaderLines(config.colors)) DoorWriteLn(line);
  CallLogWalk walk(log, log_name, count, config.hidden);
  // The colours are expanded here once for all the rows.
  const RowColours colours(config.colors);
  CodedText row_end;
  row_end.Append(colours.plain_white);
  Row row;
  LastCallerRecord call;
  while (walk.Next(&call)) WriteRow(call, colours, row_end, &row);
  for (const Text& line : FooterLines(totals, config.colors)) DoorWriteLn(line);
  DoorWriteLn(FinalLine());

  log.Close();
  DoorClose();
  Terminate(0);
}

void RecordCallOnly() {
  if (Options().local) {
    SysopNote("--record: a local try-out records nothing");
  } else if (!KeepsOwnCallLog()) {
    SysopNote("--record: on an ORVANE board the board keeps the call log; nothing recorded");
  }
  // After either note this does nothing, since RecordOwnCall itself tests KeepsOwnCallLog.
  RecordOwnCall();
  DoorClose();
  Terminate(0);
}

}  // namespace orv
