// The kinds of board files the tool reads and writes, with their record size
// and field table, and the kind a file name suggests.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "orvane/util/record.h"

namespace orv::board {

enum class Kind { kConfig, kDropFile, kStrings, kLastCall, kNodeStats, kNodeStatus, kText };

struct KindInfo {
  Kind kind;
  const char* name;  // as written in a section header and after --kind
  int record_size;   // 256 for one string base entry; 0 for text files
  std::span<const FieldInfo> fields;
};

const KindInfo& InfoOf(Kind kind);
std::optional<Kind> KindFromName(const std::string& name);
// CONFIG.*, ORVDOOR.* / QTDOOR.*, STRS*, LASTCALL.DAT, BBS*.DAT, NODE.*,
// by the file's base name in any case.
std::optional<Kind> GuessKind(const std::string& path);
// "config, dropfile, ..." for messages.
std::string KindNames(bool with_text);

}  // namespace orv::board
