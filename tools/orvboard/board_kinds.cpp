/*
 * Maps between board file kinds, their names and their file names. One table holds a row for each
 * kind, and lookups by kind or by name walk it and return the row or its kind. Guessing from a
 * path does not use the table: it tests the upper-cased base name against fixed patterns.
 */
#include "tools/orvboard/board_kinds.h"

#include "orvane/doorkit/core/drop_file.h"
#include "orvane/doorkit/core/system_config.h"
#include "orvane/doorkit/files/node_status.h"
#include "lastcall/caller_records.h"

namespace orv::board {
namespace {

const KindInfo kKinds[] = {
    {Kind::kConfig, "config", SystemConfigRecord::kSize, SystemConfigRecord::kFieldTable},
    {Kind::kDropFile, "dropfile", DropFileRecord::kSize, DropFileRecord::kFieldTable},
    {Kind::kStrings, "strings", 256, {}},
    {Kind::kLastCall, "lastcall", LastCallerRecord::kSize, LastCallerRecord::kFieldTable},
    {Kind::kNodeStats, "nodestats", NodeStatsRecord::kSize, NodeStatsRecord::kFieldTable},
    {Kind::kNodeStatus, "nodestatus", NodeStatusRecord::kSize, NodeStatusRecord::kFieldTable},
    {Kind::kText, "text", 0, {}},
};

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool StartsWith(const std::string& s, const char* p) {
  return s.rfind(p, 0) == 0;
}

}  // namespace

const KindInfo& InfoOf(Kind kind) {
  for (const KindInfo& k : kKinds) {
    if (k.kind == kind) return k;
  }
  // A kind without a row falls back to the first one, config, so a new kind needs its row here.
  return kKinds[0];
}

std::optional<Kind> KindFromName(const std::string& name) {
  for (const KindInfo& k : kKinds) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

std::optional<Kind> GuessKind(const std::string& path) {
  // Both separators count, so DOS and Linux paths work.
  size_t slash = path.find_last_of("/\\");
  const std::string base = Upper(slash == std::string::npos ? path : path.substr(slash + 1));
  if (StartsWith(base, "CONFIG.")) return Kind::kConfig;
  if (StartsWith(base, "ORVDOOR.") || StartsWith(base, "QTDOOR.")) return Kind::kDropFile;
  if (StartsWith(base, "STRS")) return Kind::kStrings;
  if (base == "LASTCALL.DAT") return Kind::kLastCall;
  // BBS.DAT itself has 7 characters and is not matched; at least one character must stand between,
  // as in BBS1.DAT.
  if (StartsWith(base, "BBS") && base.size() > 7 && base.substr(base.size() - 4) == ".DAT") {
    return Kind::kNodeStats;
  }
  if (StartsWith(base, "NODE.")) return Kind::kNodeStatus;
  return std::nullopt;
}

std::string KindNames(bool with_text) {
  std::string out;
  for (const KindInfo& k : kKinds) {
    if (k.kind == Kind::kText && !with_text) continue;
    if (!out.empty()) out += ", ";
    out += k.name;
  }
  return out;
}

}  // namespace orv::board
