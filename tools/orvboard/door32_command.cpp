// orvboard door32 FILE DIR [--node N] [--force] [--utf8]: a board's
// DOOR32.SYS made into the kit's own files, so the door starts on them
// unchanged: the node's drop file (in the HomePath the door reads it from),
// the line fields of its configuration, and the line setting printed as a
// shell assignment for the door's environment.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "orvane/util/dos_path.h"
#include "orvane/util/time_text.h"
#include "tools/orvboard/commands.h"
#include "tools/orvboard/door32_file.h"
#include "tools/orvboard/value_text.h"

namespace orv::board {
namespace {


int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "orvboard: door32: %s\n", problem.c_str());
  std::fputs(
      "usage: orvboard door32 FILE DIR [--node N] [--force] [--utf8]\n"
      "  FILE is the board's DOOR32.SYS; DIR holds the node's CONFIG.<node>.\n"
      "  Writes ORVDOOR.<node> into the HomePath of DIR/CONFIG.<node> (where the\n"
      "  door reads it) and says where, sets the line fields of the CONFIG and\n"
      "  prints the line setting, e.g. ORVANE_COM1=fd:5,telnet (nothing for a\n"
      "  local caller). --node N (1 to 225) stands for the node number in FILE;\n"
      "  --force writes into a HomePath other than DIR; --utf8 adds ,utf8 to\n"
      "  the line for callers on UTF-8 terminals.\n",
      stderr);
  return 2;
}

// The caller as the kit's own start takes a board's drop file.
DropFileRecord DropFor(const Door32& d, int node) {
  BoardDropFile caller;
  caller.user_name = d.handle_name;
  caller.real_name = d.real_name;
  caller.security = d.security;
  caller.seconds_left = d.minutes * 60;
  caller.ansi = d.emulation >= 1;
  caller.node = node;
  caller.line.kind = d.comm_type == 0 ? BoardLine::Kind::kLocal : BoardLine::Kind::kSocket;
  caller.line.baud = d.baud;
  DropFileRecord drop;
  FillDropRecord(caller, TimeText(), &drop);
  return drop;
}

// The port and the driver stay the sysop's choice when they are valid.
void SetLineFields(const Door32& d, SystemConfigRecord* cfg) {
  if (d.comm_type == 0) {
    cfg->SetBaudRate(0);
    return;
  }
  cfg->SetBaudRate(d.baud);
  if (cfg->PortNumber() < 1 || cfg->PortNumber() > 8) cfg->SetPortNumber(1);
  if (cfg->CommType() != 1 && cfg->CommType() != 2) cfg->SetCommType(1);
  cfg->SetParity('N');
  cfg->SetDataBits(8);
  cfg->SetStopBits(1);
}

// The same directory, however it is written; a path that does not resolve
// is compared as written.
bool SameDirectory(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ea);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), eb);
  if (ea || eb) return a == b;
  return ca == cb;
}

std::string Bytes(const uint8_t* data, int size) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

int Door32Command(int argc, char** argv) {
  std::string file, dir;
  int node = 0;
  bool force = false, utf8 = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--force") {
      force = true;
    } else if (a == "--utf8") {
      utf8 = true;
    } else if (a == "--node") {
      if (i + 1 >= argc) return Usage("--node needs a node number");
      int64_t n = 0;
      if (!ParseInteger(argv[++i], 1, 225, &n)) {
        return Usage(std::string("--node: expected a node number from 1 to 225, got '") +
                     ShownBytes(argv[i]) + "'");
      }
      node = static_cast<int>(n);
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option '" + ShownBytes(a) + "'");
    } else if (file.empty()) {
      file = a;
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage("one FILE and one DIR, then '" + ShownBytes(a) + "' is one too many");
    }
  }
  if (dir.empty())
    return Usage(file.empty() ? "name the DOOR32.SYS and the board directory"
                              : "name the board directory after the file");

  std::string text;
  if (!ReadWholeFile(file, &text)) return 1;
  Door32 d;
  std::string errors;
  if (!ParseDoor32(text, &d, &errors)) {
    for (const std::string& line : SplitLines(errors)) {
      std::fprintf(stderr, "orvboard: %s: %s\n", file.c_str(), line.c_str());
    }
    return 1;
  }
  if (node == 0) node = d.node;

  const std::string config_path = dir + "/CONFIG." + std::to_string(node);
  std::string config_bytes;
  if (!ReadWholeFile(config_path, &config_bytes)) return 1;
  if (config_bytes.size() != SystemConfigRecord::kSize) {
    std::fprintf(stderr, "orvboard: %s holds %zu bytes, a node configuration %d\n",
                 config_path.c_str(), config_bytes.size(), SystemConfigRecord::kSize);
    return 1;
  }
  SystemConfigRecord cfg;
  std::copy(config_bytes.begin(), config_bytes.end(), cfg.Data());
  SetLineFields(d, &cfg);

  // The drop file goes where the door reads it: the configuration's
  // HomePath, QTDOOR.<node> when the configuration asks for that one.
  const std::string home = DosPathToLinux(cfg.HomePath().Str());
  if (home.empty()) {
    std::fprintf(stderr,
                 "orvboard: door32: %s has no HomePath, so the door would find no drop file; "
                 "set it to the board's directory\n",
                 config_path.c_str());
    return 1;
  }
  if (!force && !SameDirectory(home, dir)) {
    std::fprintf(stderr,
                 "orvboard: door32: the door reads its drop file from %s (the HomePath of %s), "
                 "not from %s; give that directory, or --force to write the drop file there\n",
                 home.c_str(), config_path.c_str(), dir.c_str());
    return 1;
  }
  const std::string drop_path =
      home + (cfg.UseAltDropFile() ? "/QTDOOR." : "/ORVDOOR.") + std::to_string(node);
  const DropFileRecord drop = DropFor(d, node);
  if (!WriteWholeFile(drop_path, Bytes(drop.Data(), DropFileRecord::kSize), &errors) ||
      !WriteWholeFile(config_path, Bytes(cfg.Data(), SystemConfigRecord::kSize), &errors)) {
    std::fprintf(stderr, "orvboard: %s\n", errors.c_str());
    return 1;
  }
  // Standard output is the line setting alone, for the door's environment.
  std::fprintf(stderr, "orvboard: door32: the caller's drop file is %s\n", drop_path.c_str());
  if (d.comm_type != 0) {
    std::printf("ORVANE_COM%d=fd:%d%s%s\n", cfg.PortNumber(), d.handle,
                d.comm_type == 2 ? ",telnet" : "", utf8 ? ",utf8" : "");
  }
  return 0;
}

}  // namespace orv::board
