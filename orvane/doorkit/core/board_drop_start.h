// Another board's drop file at the door's start: read and checked before
// anything reaches the caller, its node agreed with the command line's, its
// line made the port's.
#pragma once

#include <string>

#include "orvane/doorkit/core/board_drop_file.h"
#include "orvane/util/text.h"

namespace orv {

// Reads `path` (format from its name). The node is the file's; `node_arg`,
// when given, must agree with it (CHAIN.TXT names none: the argument, or 1;
// DORINFO1.DEF and DORINFO.DEF are any node's: the argument wins).
// False with the one line the sysop sees, "PATH: line N: what", in `fault`.
bool ReadStartDropFile(const std::string& path, const Text& node_arg, BoardDropFile* file,
                       int* node, std::string* fault);

// Where a board that writes BBSDEV.DRP names it.
constexpr const char* kBbsDevDrpVariable = "BBSDEV_DRP";

// The drop file the door starts from: BBSDEV_DRP's when set, else `named`
// (--dropfile's), else BBSDEV.DRP in the working directory for a door with
// no board; empty when none. A BBSDEV_DRP too long to hold sets `fault`.
std::string StartDropFilePath(const std::string& named, bool board, std::string* fault);

// The board's drop file the door started from, as read (all empty when the
// door did not start from one): the caller's facts the kit's record lacks.
BoardDropFile& StartDropFile();

// The caller's line of `file` as the port's, in the settings in memory.
// `named_line` (--line) wins over everything; then an ORVANE_COM<port> the
// sysop set; then the file's own: the standard streams, or the inherited
// descriptor (telnet on a socket), `utf8` or the file's UTF-8 adding ,utf8.
// A serial COMn the kit cannot reach by itself, a DOOR32.SYS with no socket
// (-1) or a handle that is wrong or not open gives false and `fault`; the
// handle made the line comes back in `used_handle` (-1: none), for the start
// to check that it truly is the board's.
bool UseDropFileLine(const std::string& path, const BoardDropFile& file, bool utf8,
                     std::string* fault, const std::string& named_line = {},
                     int* used_handle = nullptr);

}  // namespace orv
