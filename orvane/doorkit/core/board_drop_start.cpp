#include "orvane/doorkit/core/board_drop_start.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/dos/node_lock.h"
#include "orvane/platform/line/line_setting.h"
#include "orvane/platform/line/lines.h"
#include "orvane/util/dos_path.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"

namespace orv {
namespace {

// A DOOR32.SYS line with no rate still needs one: zero makes a local node.
constexpr int32_t kRateWhenNone = 38400;

// Where each format names the node, for the message when it disagrees.
std::string NodePlace(BoardDropFormat format) {
  switch (format) {
    case BoardDropFormat::kDoor32Sys:
      return "line 11";
    case BoardDropFormat::kDoorSys:
      return "line 4";
    case BoardDropFormat::kBbsDevDrp:
      return "line 18";
    default:
      return "the file's name";
  }
}

// `setting` with ",utf8" when the caller's line carries UTF-8.
std::string WithUtf8(const std::string& setting, bool utf8) {
  if (!utf8) return setting;
  LineSetting parsed;
  std::string why;
  if (ParseLineSetting(setting, &parsed, &why) && parsed.utf8) return setting;
  return setting + ",utf8";
}

}  // namespace

BoardDropFile& StartDropFile() {
  static BoardDropFile file;
  return file;
}

bool ReadStartDropFile(const std::string& path, const Text& node_arg, BoardDropFile* file,
                       int* node, std::string* fault) {
  std::string why;
  // The file BBSDEV_DRP names is a BBSDEV.DRP under any name.
  std::optional<BoardDropFormat> format;
  if (const Text env = GetEnvironment(kBbsDevDrpVariable); !env.Empty() && env.Str() == path) {
    format = BoardDropFormat::kBbsDevDrp;
  }
  if (!ReadBoardDropFile(path, file, &why, format)) {
    *fault = path + ": " + why;
    return false;
  }
  if (node_arg.Empty()) {
    *node = file->node != 0 ? file->node : 1;
    file->node = *node;
    return true;
  }
  const int given = TextToInt(node_arg);
  if (given < 1 || given > 225) {
    *fault = "Nodenumber expected on Commandline [1-225], got '" + node_arg.Str() + "'";
    return false;
  }
  // A board writes DORINFO1.DEF (or DORINFO.DEF) on every node: only a
  // DORINFOn.DEF with n above 1 pins its node.
  const bool any_node = file->format == BoardDropFormat::kDorInfo && file->node == 1;
  if (file->node != 0 && file->node != given && !any_node) {
    *fault = path + ": " + NodePlace(file->format) + ": node " + std::to_string(file->node) +
             ", while the command line names node " + std::to_string(given);
    return false;
  }
  *node = given;
  file->node = given;
  return true;
}

std::string StartDropFilePath(const std::string& named, bool board, std::string* fault) {
  const Text env = GetEnvironment(kBbsDevDrpVariable);
  if (!env.Empty()) {
    // A value cut to the kit's 255 characters would name another file.
    if (env.Length() >= Text::kMax) {
      *fault = std::string(kBbsDevDrpVariable) + ": a path of " + std::to_string(Text::kMax) +
               " characters or more; start the door where the file is and give its name alone";
      return named;
    }
    return env.Str();
  }
  if (!named.empty() || board) return named;
  return FileExists("BBSDEV.DRP") ? DosPathToLinux("BBSDEV.DRP") : std::string();
}

bool UseDropFileLine(const std::string& path, const BoardDropFile& file, bool utf8,
                     std::string* fault, const std::string& named_line, int* used_handle) {
  SystemConfigRecord& cfg = Config();
  const BoardLine& line = file.line;
  if (used_handle != nullptr) *used_handle = -1;
  // The drop file saying UTF-8 is the caller's --utf8.
  utf8 = utf8 || file.utf8;
  if (line.kind == BoardLine::Kind::kLocal && named_line.empty()) {
    cfg.SetBaudRate(0);
    return true;
  }
  // A port the file names is that port; an inherited descriptor goes behind
  // the node's own port.
  int port = line.com_port;
  if (port < 1 || port > kLinePorts) port = cfg.PortNumber();
  if (port < 1 || port > kLinePorts) port = 1;
  cfg.SetPortNumber(static_cast<uint8_t>(port));
  cfg.SetBaudRate(line.baud > 0 ? line.baud : kRateWhenNone);
  if (cfg.CommType() != 1 && cfg.CommType() != 2) cfg.SetCommType(1);
  if (cfg.DataBits() < 5 || cfg.DataBits() > 8) cfg.SetDataBits(8);
  if (cfg.StopBits() != 1 && cfg.StopBits() != 2) cfg.SetStopBits(1);
  const char parity = cfg.Parity();
  if (parity != 'N' && parity != 'O' && parity != 'E') cfg.SetParity('N');

  const std::string name = LineSettingName(port);
  // The board's command line is the most specific: it wins over the file
  // and over the sysop's ORVANE_COM<n>.
  if (!named_line.empty()) {
    SetEnvironment(name.c_str(), Text(WithUtf8(named_line, utf8)));
    return true;
  }
  if (!GetEnvironment(name.c_str()).Empty()) return true;
  if (line.kind == BoardLine::Kind::kStdio) {
    SetEnvironment(name.c_str(), Text(WithUtf8("stdio", utf8)));
    return true;
  }
  if (!line.handle_fault.empty()) {
    *fault = path + ": " + line.handle_fault;
    return false;
  }
  // Only DOOR32.SYS hands over a handle; it names no COM port.
  if (line.handle < 0 && line.com_port == 0) {
    *fault = path + ": line 2: handle -1: the board handed no socket; name the caller's line " +
             "with --line (e.g. --line stdio, --line tcp:127.0.0.1:PORT) or " + name;
    return false;
  }
  if (line.handle < 0) {
    *fault = path + ": the caller is on COM" + std::to_string(port) + ", a serial port: set " +
             name + " to its line (e.g. " + name + "=tty:/dev/ttyS" + std::to_string(port - 1) +
             ")";
    return false;
  }
  if (!DescriptorOpen(line.handle)) {
    *fault = path + ": line 2: handle " + std::to_string(line.handle) +
             " is not open in this door (the board must leave it open for the door)";
    return false;
  }
  std::string setting = "fd:" + std::to_string(line.handle);
  if (line.kind == BoardLine::Kind::kSocket) setting += ",telnet";
  if (utf8) setting += ",utf8";
  SetEnvironment(name.c_str(), Text(setting));
  if (used_handle != nullptr) *used_handle = line.handle;
  return true;
}

}  // namespace orv
