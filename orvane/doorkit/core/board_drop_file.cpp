/*
 * Turns another board's drop file into the kit's own drop record in two separate steps.
 * ReadBoardDropFile settles the format, from the file's name unless the caller gives one, reads
 * the text and hands it to that format's parser, which fills a BoardDropFile. FillDropRecord then
 * copies those facts into the record, and the caller may look at or change them in between.
 */
#include "orvane/doorkit/core/board_drop_file.h"

#include "orvane/platform/dos/small_file.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

// Only a forward slash ends the directory part: "/bbs/door.sys" gives "DOOR.SYS".
std::string UpperName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (char& c : name) c = AsciiUpper(c);
  return name;
}

}  // namespace

const char* BoardDropFormatName(BoardDropFormat format) {
  switch (format) {
    case BoardDropFormat::kDoor32Sys:
      return "DOOR32.SYS";
    case BoardDropFormat::kDoorSys:
      return "DOOR.SYS";
    case BoardDropFormat::kDorInfo:
      return "DORINFO<n>.DEF";
    case BoardDropFormat::kChainTxt:
      return "CHAIN.TXT";
    case BoardDropFormat::kBbsDevDrp:
      return "BBSDEV.DRP";
  }
  return "drop file";
}

std::optional<BoardDropFormat> BoardDropFormatOf(std::string_view path, int* node) {
  const std::string name = UpperName(path);
  *node = 0;
  if (name == "DOOR32.SYS") return BoardDropFormat::kDoor32Sys;
  if (name == "DOOR.SYS") return BoardDropFormat::kDoorSys;
  if (name == "CHAIN.TXT") return BoardDropFormat::kChainTxt;
  if (name == "BBSDEV.DRP") return BoardDropFormat::kBbsDevDrp;
  if (name == "DORINFO.DEF") {
    *node = 1;
    return BoardDropFormat::kDorInfo;
  }
  // Seven letters, one node character and four for the extension make twelve. DORINFOB.DEF is node
  // 1 + 10 = 11; DORINFO0.DEF leaves the node at 0 and is no drop file name.
  if (name.size() == 12 && name.compare(0, 7, "DORINFO") == 0 && name.compare(8, 4, ".DEF") == 0) {
    const char n = name[7];
    if (n >= '1' && n <= '9') *node = n - '0';
    if (n >= 'A' && n <= 'Z') *node = n - 'A' + 10;
    if (*node != 0) return BoardDropFormat::kDorInfo;
  }
  return std::nullopt;
}

bool ParseBoardDropFile(BoardDropFormat format, std::string_view text, BoardDropFile* out,
                        std::string* error) {
  switch (format) {
    case BoardDropFormat::kDoor32Sys:
      return ParseDoor32Sys(text, out, error);
    case BoardDropFormat::kDoorSys:
      return ParseDoorSys(text, out, error);
    case BoardDropFormat::kDorInfo:
      return ParseDorInfo(text, out, error);
    case BoardDropFormat::kChainTxt:
      return ParseChainTxt(text, out, error);
    case BoardDropFormat::kBbsDevDrp:
      return ParseBbsDevDrp(text, out, error);
  }
  return false;
}

bool ReadBoardDropFile(const std::string& path, BoardDropFile* out, std::string* error,
                       std::optional<BoardDropFormat> format) {
  int node = 0;
  // The name is looked up even when the format is given, because a DORINFO file has its node only
  // there.
  const std::optional<BoardDropFormat> named = BoardDropFormatOf(path, &node);
  if (!format) format = named;
  if (!format) {
    *error = std::string("not a drop file the kit reads: name it ") + kBoardDropFileNames;
    return false;
  }
  std::string text;
  // Declared after the text, so it is destroyed first, while the string still exists, on each way
  // out of the function.
  const WipedOnExit wipe(&text);  // a DOOR.SYS holds the caller's password
  if (!ReadSmallFile(path, kBoardDropFileMost, &text, error)) return false;
  if (!ParseBoardDropFile(*format, text, out, error)) return false;
  // Set after the parse, so the name's node replaces any the parser left; a name without one
  // counts as node 1.
  if (*format == BoardDropFormat::kDorInfo) out->node = node != 0 ? node : 1;
  return true;
}

void FillDropRecord(const BoardDropFile& file, const Text& start, DropFileRecord* drop) {
  // A 25-line screen's page where the file gives none.
  constexpr int kPageLength = 24;
  // Cleared first, so nothing of an earlier caller stays in the fields not set below.
  drop->Clear();
  drop->SetUserName(Text(file.user_name));
  drop->SetRealName(Text(file.real_name));
  drop->SetUserLocation(Text(file.location));
  // The field is one byte, so a level must lie within 0-255 to keep its value.
  drop->SetSecurityLevel(static_cast<uint8_t>(file.security));
  drop->SetSecondsLeft(file.seconds_left);
  drop->SetTimeLeftBase(start);
  // "ANS" is the exact text the status line tests for its A flag.
  drop->SetGraphicsMode(Text(file.ansi ? "ANS" : "ASC"));
  drop->SetDropNodeNumber(static_cast<uint8_t>(file.node));
  drop->SetLanguageNumber(1);
  drop->SetPageLength(static_cast<uint8_t>(file.page_length > 0 ? file.page_length : kPageLength));
  drop->SetStatusDisplayOn(true);
  const bool local = file.line.kind == BoardLine::Kind::kLocal;
  const Text rate = local ? Text("Local") : Text(std::to_string(file.line.baud));
  drop->SetBaudText(rate);
  drop->SetOnlineBaudText(rate);
  drop->SetLocalSession(local);
  // Where the file has them, for @PHONE@ and @CALLS@ and the door's Caller.
  drop->SetPhoneNumber(Text(file.phone));
  drop->SetTotalCalls(file.calls);
}

}  // namespace orv
