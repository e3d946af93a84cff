/*
 * Each port's line is opened at most once from its environment variable, then owned by one table.
 * OpenLineForPort copies the raw pointer into g_opened, which the inline LineForPort reads first,
 * so table and copy must change together.
 */
#include "orvane/platform/line/lines.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/line/testing.h"
#include "orvane/util/cp437.h"

namespace orv {
namespace {

struct PortLine {
  // Tells a port that was tried and has no line from one not tried yet; without it a bad setting
  // would print its message on every call.
  bool looked = false;
  std::unique_ptr<Line> line;
};

// Indexed by port number, so 8 ports take 9 slots and slot 0 stays empty.
std::array<PortLine, kLinePorts + 1>& Ports() {
  static std::array<PortLine, kLinePorts + 1> ports;
  return ports;
}

std::string& LineOpenFaultText() {
  static std::string text;
  return text;
}

std::unique_ptr<Line> OpenFromEnvironment(int port) {
  const std::string name = LineSettingName(port);
  const char* value = std::getenv(name.c_str());
  // A variable set to nothing counts as unset: no line and no message.
  if (value == nullptr || *value == '\0') return nullptr;
  LineSetting setting;
  std::string why;
  std::unique_ptr<Line> line;
  if (ParseLineSetting(value, &setting, &why)) line = Line::Open(setting, &why);
  if (!line) {
    std::fprintf(stderr, "%s=%s: %s\n", name.c_str(), value, why.c_str());
    // A later failure replaces this text; a later success leaves it.
    LineOpenFaultText() = name + "=" + value + ": " + why;
  }
  return line;
}

}  // namespace

const std::string& LastLineOpenFault() {
  return LineOpenFaultText();
}

std::string LineSettingName(int port) {
  return "ORVANE_COM" + std::to_string(port);
}

Line* lines_detail::g_opened[kLinePorts + 1] = {};

Line* OpenLineForPort(int port) {
  if (port < 1 || port > kLinePorts) return nullptr;
  PortLine& p = Ports()[static_cast<size_t>(port)];
  if (!p.looked) {
    p.looked = true;
    p.line = OpenFromEnvironment(port);
  }
  lines_detail::g_opened[port] = p.line.get();
  return p.line.get();
}

void LinesFlushAll() {
  for (PortLine& p : Ports()) {
    // Walks the table directly, so a port nobody has used is not opened here.
    if (p.line) p.line->Flush();
  }
}

void StandardOutputLine(const Text& line) {
  // Redirected output still gets the line while the console is drawn.
  if (ConsoleDrawn() && isatty(1)) return;
  std::string out;
  for (int i = 0; i < line.Length(); ++i) AppendCp437AsUtf8(line.Byte(i), &out);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void LinesSetForTests(int port, std::unique_ptr<Line> line) {
  if (port < 1 || port > kLinePorts) return;
  PortLine& p = Ports()[static_cast<size_t>(port)];
  p.looked = true;
  p.line = std::move(line);
  lines_detail::g_opened[port] = p.line.get();
}

void LinesResetForTests() {
  // Cleared before the owners let go, so no pointer here outlives its line.
  for (Line*& opened : lines_detail::g_opened) opened = nullptr;
  for (PortLine& p : Ports()) {
    p.looked = false;
    p.line.reset();
  }
}

}  // namespace orv
