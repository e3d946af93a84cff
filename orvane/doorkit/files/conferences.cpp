/*
 * Answers questions about conferences from the board's text files, which are opened afresh on each
 * call; nothing is cached. Names and directories come from CONFCFG, the highest file area from
 * CONFDATA in the conference's directory, and the position from an NFO file that the drop file
 * names. ConferenceDirectory answers a CONFCFG it cannot open with an empty text, while the other
 * lookups report a failed open through RunError.
 */
#include "orvane/doorkit/files/conferences.h"

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

Text NodeText(uint8_t node) {
  return IntToText(static_cast<int16_t>(node), 0);
}

// SystemPath may or may not end in a backslash; either way one joins it.
Text ConferenceConfigName(uint8_t node) {
  return StripTrailingBackslash(Config().SystemPath()) + "\\CONFCFG." + NodeText(node);
}

bool IsComment(const Text& line) {
  return line[0] == ';';
}

// Reads the next line that is not a comment; false at the end of the file.
bool ReadUsefulLine(TextFile& file, Text* line) {
  while (file.ReadLine(line)) {
    if (!IsComment(*line)) return true;
  }
  return false;
}

void OpenOrStop(TextFile& file, const Text& name) {
  const int err = file.OpenRead(name);
  if (err != kDosOk) RunError(err, name);
}

// Columns 14 to 16 with blanks around the digits ignored; anything that is
// not a number there matches no conference.
int ColumnNumber(const Text& line) {
  Text field = line.Sub(13, 3);
  while (!field.Empty() && field.Last() == ' ') field.DropLast(1);
  int32_t value = 0;
  // -1 cannot equal a conference, as those are bytes from 0 to 255.
  if (!TryTextToLong(field, &value)) return -1;
  return value;
}

// The name ends at the first blank, so underscores stand for blanks within it: Main_Board followed
// by spaces gives Main Board.
Text ColumnName(const Text& line) {
  const Text field = line.Sub(19, 20);
  Text name;
  for (char c : field.View()) {
    if (c == ' ') break;
    name += c == '_' ? ' ' : c;
  }
  return name;
}

int WordNumber(const Text& line, int n) {
  return TextToInt(NthWord(line, n));
}

}  // namespace

Text ConferenceName(uint8_t conference) {
  const Text name = ConferenceConfigName(Drop().DropNodeNumber());
  TextFile file;
  OpenOrStop(file, name);
  Text result;
  int last_number = -1;
  Text line;
  while (last_number != conference && ReadUsefulLine(file, &line)) {
    // An empty line ends the list; a conference below it is not found.
    if (line.Empty()) {
      result.Clear();
      break;
    }
    if (!(PadCut(line, 10, true) == "CONFERENCE")) continue;
    last_number = ColumnNumber(line);
    if (last_number == conference) result = ColumnName(line);
  }
  file.Close();
  return result;
}

Text ConferenceDirectory(uint8_t conference) {
  TextFile file;
  if (file.OpenRead(ConferenceConfigName(Kit().NodeNumber)) != kDosOk) return {};
  const Text wanted = IntToText(conference, 0);
  Text line;
  Text result;
  while (ReadUsefulLine(file, &line)) {
    if (line.Empty()) break;
    // Compared as text, so a file entry written 07 does not match conference 7.
    if (NthWord(line, 2) == wanted) {
      result = NthWord(line, 4);
      break;
    }
  }
  file.Close();
  return result;
}

uint8_t LastFileArea(uint8_t conference) {
  const Text name = ConferenceDirectory(conference) + "\\CONFDATA." + NodeText(Kit().NodeNumber);
  TextFile file;
  OpenOrStop(file, name);
  // Keeps the maximum, not a count, so areas 1, 4, 2 give 4 and a file without any gives 0.
  int highest = 0;
  Text line;
  while (ReadUsefulLine(file, &line)) {
    if (!(UpperCase(NthWord(line, 1)) == "CONF_FILEPATH")) continue;
    const int area = WordNumber(line, 2);
    // Areas are numbered 1 to 255; others cannot be a byte's answer.
    if (area > highest && area <= 255) highest = area;
  }
  file.Close();
  return static_cast<uint8_t>(highest);
}

int16_t ConferencePosition(uint8_t conference) {
  const Text name =
      StripTrailingBackslash(Config().ConfAccessPath()) + "\\" + Drop().ConferenceAccess() + ".NFO";
  TextFile file;
  OpenOrStop(file, name);
  // Tested after the open, so a missing access file is reported for conference 0 too.
  if (conference == 0) {
    file.Close();
    return 0;
  }
  int16_t result = -1;
  int16_t position = 1;
  Text line;
  while (file.ReadLine(&line)) {
    if (line.Empty()) break;
    if (!(UpperCase(NthWord(line, 1)) == "CONFERENCE")) continue;
    const int number = WordNumber(line, 2);
    // Entries 0, 3, 7 put 3 at position 1 and 7 at position 2, as 0 takes no place. The scan runs
    // on after a match, so of duplicates the last one counts.
    if (number == conference) result = position;
    if (number != 0) ++position;
  }
  file.Close();
  return result;
}

}  // namespace orv
