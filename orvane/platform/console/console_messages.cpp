// Lines for the sysop: on the local screen, on standard error while no
// console is drawn there, held while one is; and the screen dump file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/console_internal.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/cp437.h"

namespace orv {

using namespace console_detail;

void ConsoleEcho(const Text& line) {
  if (ConsoleDrawn()) return;
  std::string out;
  for (int i = 0; i < line.Length(); ++i) AppendCp437AsUtf8(line.Byte(i), &out);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

namespace {
std::string& HeldNotes() {
  static std::string notes;
  return notes;
}
}  // namespace

namespace console_detail {
void WriteHeldNotes() {
  std::string& notes = HeldNotes();
  if (notes.empty()) return;
  std::fwrite(notes.data(), 1, notes.size(), stderr);
  std::fflush(stderr);
  notes.clear();
}
}  // namespace console_detail

void SysopNote(std::string_view line) {
  std::string& notes = HeldNotes();
  notes.append(line);
  notes += '\n';
  // Written over the drawn screen it would spoil the sysop's view.
  if (ConsoleDrawn() && isatty(2)) return;
  WriteHeldNotes();
}

void LocalMessageLine(const Text& line) {
  Screen().WriteLn(line);
  ConsoleEcho(line);
}

void WriteScreenDump(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  const TextScreen& s = Screen();
  std::string out;
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col)
      AppendCp437AsUtf8(s.CharAt(col, row), &out);
    out += '\n';
  }
  out += '\n';
  static const char* hex = "0123456789ABCDEF";
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      uint8_t a = s.AttrAt(col, row);
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

}  // namespace orv
