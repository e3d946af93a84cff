// The drop files other boards write for a door (DOOR32.SYS, DOOR.SYS,
// DORINFO<n>.DEF, CHAIN.TXT, BBSDEV.DRP): what each says of the caller and the line,
// and the same facts put into the kit's own drop record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/doorkit/core/drop_file.h"

namespace orv {

enum class BoardDropFormat : uint8_t { kDoor32Sys, kDoorSys, kDorInfo, kChainTxt, kBbsDevDrp };

// "DOOR32.SYS" and so on, for messages.
const char* BoardDropFormatName(BoardDropFormat format);
// The names a drop file may have, for the message that refuses another.
constexpr const char* kBoardDropFileNames =
    "DOOR32.SYS, DOOR.SYS, DORINFO<n>.DEF, CHAIN.TXT or BBSDEV.DRP";

// The format a file name stands for, case-blind, from the name's last part;
// none for any other name. A DORINFO<n>.DEF gives its node through `node`
// (1-9, then A-Z for 10-35; DORINFO.DEF and DORINFO1.DEF are node 1).
std::optional<BoardDropFormat> BoardDropFormatOf(std::string_view path, int* node);

struct BoardLine {
  // kStdio: the caller on the door's standard streams.
  enum class Kind : uint8_t { kLocal, kSerial, kSocket, kStdio };
  Kind kind = Kind::kLocal;
  int handle = -1;  // an inherited descriptor (DOOR32.SYS, BBSDEV.DRP), else -1
  // What is wrong with the file's handle, "line N: what"; a line named by the
  // sysop or the board's command line leaves it unread, so it is kept here.
  std::string handle_fault;
  int com_port = 0;  // COMn of the formats that name a port, else 0
  int32_t baud = 0;
};

// What the kit keeps of a board's drop file. Texts are the file's bytes
// (8-bit, blanks trimmed; a UTF-8 BBSDEV.DRP's made CP437, "?" where the page
// has no glyph); the password of DOOR.SYS is never read into it.
struct BoardDropFile {
  BoardDropFormat format = BoardDropFormat::kDoor32Sys;
  std::string user_name;  // the handle where the format has one, else the name
  std::string real_name;
  std::string location;
  int security = 0;
  int32_t seconds_left = 0;
  bool ansi = false;
  int node = 0;         // 0 where the format names none (CHAIN.TXT)
  int page_length = 0;  // 0 where the format gives none
  BoardLine line;

  // What some formats carry beyond the kit's own drop file: empty or 0 where
  // the file has none.
  enum class Emulation : uint8_t { kAscii, kAnsi, kAvatar, kRip };
  Emulation emulation = Emulation::kAscii;
  int screen_columns = 0;
  int screen_rows = 0;
  bool utf8 = false;        // the caller's character set is UTF-8
  int64_t deadline = 0;     // a forced logoff, seconds of the Unix epoch; 0 none
  std::string phone;
  std::string board_name;
  std::string sysop_name;
  std::string user_key;     // the caller's record number or the board's key
  int32_t calls = 0;        // times on
  int32_t uploads = 0;      // files
  int32_t downloads = 0;
  int32_t upload_k = 0;     // K
  int32_t download_k = 0;
};

// The longest drop file read: a 52-line DOOR.SYS is far below it.
constexpr size_t kBoardDropFileMost = 64 * 1024;

// False with "line N: what is wrong" in `error` when `text` is no such file.
bool ParseBoardDropFile(BoardDropFormat format, std::string_view text, BoardDropFile* out,
                        std::string* error);
bool ParseDoor32Sys(std::string_view text, BoardDropFile* out, std::string* error);
bool ParseDoorSys(std::string_view text, BoardDropFile* out, std::string* error);
bool ParseDorInfo(std::string_view text, BoardDropFile* out, std::string* error);
bool ParseChainTxt(std::string_view text, BoardDropFile* out, std::string* error);
// BBSDEV.DRP against the clock's moment (`now`, seconds of the Unix epoch in
// UTC), from which its deadline gives the seconds left.
bool ParseBbsDevDrp(std::string_view text, int64_t now, BoardDropFile* out, std::string* error);
bool ParseBbsDevDrp(std::string_view text, BoardDropFile* out, std::string* error);

// BBSDEV.DRP's access words as the kit's security levels.
constexpr int kBbsDevSysopLevel = 255;
constexpr int kBbsDevCosysopLevel = 250;

// Reads and parses the file named `path`, its format from its name unless
// `format` is given; false with the reason (line and what, or the system's)
// in `error`.
bool ReadBoardDropFile(const std::string& path, BoardDropFile* out, std::string* error,
                       std::optional<BoardDropFormat> format = std::nullopt);

// The facts into the kit's record, as its own drop file would hold them;
// `start` is the door's start (HH:MM:SS), from which the time left counts.
// Names longer than a field are cut to it.
void FillDropRecord(const BoardDropFile& file, const Text& start, DropFileRecord* drop);

}  // namespace orv
