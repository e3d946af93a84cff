#include "orvane/doorkit/core/startup_log.h"

#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

bool g_starting = false;

// The node as far as the start got: the kit's, else argument 1, else 1.
int KnownNode() {
  if (Kit().NodeNumber != 0) return Kit().NodeNumber;
  const int node = TextToInt(ParamStr(1));
  return node >= 1 && node <= 225 ? node : 1;
}

// The node's log directory of an ORVANE board, read quietly: the start may
// have failed before the settings were read, or because they cannot be.
Text BoardLogDirectory(int node) {
  const Text home = GetEnvironment("ORVANE");
  if (home.Empty() || Options().local) return {};
  if (Kit().Kit) return Config().LogPath();
  const Text name =
      StripTrailingBackslash(home) + "\\CONFIG." + IntToText(static_cast<int16_t>(node), 0);
  if (!FileExists(name)) return {};
  SystemConfigRecord cfg;
  RecordFile file;
  if (file.Open(name, SystemConfigRecord::kSize) != kDosOk || file.Read(cfg.Data()) != kDosOk) {
    return {};
  }
  return cfg.LogPath();
}

Text DirectoryPrefix(const Text& dir) {
  const Text base = StripTrailingBackslash(dir);
  return base.Empty() ? Text() : base + "\\";
}

}  // namespace

std::string StartupLogName() {
  const DoorOptions& options = Options();
  if (!options.log.empty()) return options.log;
  if (options.local) return {};
  const int node = KnownNode();
  const Text file = "LOG" + IntToText(static_cast<int16_t>(node), 0) + ".TXT";
  if (!GetEnvironment("ORVANE").Empty()) {
    const Text dir = BoardLogDirectory(node);
    if (!dir.Empty()) return (DirectoryPrefix(dir) + file).Str();
  } else if (Kit().Kit) {
    // Without a board the settings put the log in the door's directory.
    return (DirectoryPrefix(Config().LogPath()) + file).Str();
  }
  const std::string& door_dir = options.door_dir;
  return door_dir.empty() ? file.Str() : (DirectoryPrefix(Text(door_dir)) + file).Str();
}

void BeginStartupLog() {
  g_starting = true;
}

void EndStartupLog() {
  g_starting = false;
}

void LogStartupFault(const std::string& line) {
  if (!g_starting) return;
  const std::string name = StartupLogName();
  if (name.empty()) return;
  TextFile file;
  if (file.AppendOrCreate(Text(name)) != kDosOk) return;
  file.WriteWholeLine(TimeText().Str() + "  " + line);
  file.Close();
}

}  // namespace orv
