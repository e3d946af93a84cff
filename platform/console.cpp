/*
 * A console with no local display or keyboard behind it. Keys come only from ConsoleInjectKeys and
 * wait in one queue until ConsoleReadKey takes them, while echoed lines go to stderr as UTF-8.
 * ConsoleStop can leave a dump of the text screen in a file named by the environment.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/screen.h"
#include "util/cp437.h"

namespace orv {
namespace {
// Built on first use, so it exists even when another file's static initialiser injects keys.
std::deque<uint8_t>& Queue() {
  static std::deque<uint8_t> q;
  return q;
}
bool g_stopped = false;
}  // namespace

void ConsoleStart() {}
bool ConsoleDrawn() { return false; }
void ConsoleRefresh() {}
void ConsoleFlush() {}
bool ConsoleKeyPressed() { return !Queue().empty(); }
uint8_t ConsoleReadKey() {
  // 0 also stands for an empty queue, so a caller that must tell it from a queued 0 asks
  // ConsoleKeyPressed first.
  if (Queue().empty()) return 0;
  uint8_t k = Queue().front();
  Queue().pop_front();
  return k;
}
int ConsolePollFd() { return -1; }
void ConsolePump() {}
void ConsoleInjectKeys(std::string_view pc_keys) {
  for (char c : pc_keys) Queue().push_back(static_cast<uint8_t>(c));
}
void ConsoleBell() {}

void ConsoleEcho(const Text& line) {
  if (ConsoleDrawn()) return;
  std::string out;
  for (int i = 0; i < line.Length(); ++i) AppendCp437AsUtf8(line.Byte(i), &out);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

void WriteScreenDump(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  const TextScreen& s = Screen();
  std::string out;
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col) AppendCp437AsUtf8(s.CharAt(col, row), &out);
    out += '\n';
  }
  out += '\n';
  // After a blank line the attributes follow as a second grid, two hex digits per cell: 0x1F is
  // written as 1F.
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

void ConsoleStop() {
  if (g_stopped) return;
  // Set before the dump, so a repeated stop does not write it again.
  g_stopped = true;
  const char* dump = std::getenv("ORVANE_SCREEN_DUMP");
  if (dump != nullptr && *dump != '\0') WriteScreenDump(dump);
}

}  // namespace orv
