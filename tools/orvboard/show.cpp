#include "tools/orvboard/show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane/doorkit/core/drop_file_load.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/console/screen.h"
#include "tools/orvboard/value_text.h"
#include "orvane/util/cp437.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr int kScreenRows = 24;  // the caller's page on the local screen

struct ShowOptions {
  std::string file;
  int node = 1;
  std::string mode;  // empty: the drop file's
  bool screen = false;
};

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "orvboard: show: %s\n", problem.c_str());
  std::fputs(
      "usage: orvboard show FILE [--node N] [--mode ANS|ASC] [--screen]\n"
      "  FILE as the node's caller receives it; --screen: the screen it draws.\n"
      "  Needs ORVANE set to the board's directory, which holds CONFIG.<node>\n"
      "  and the drop file; --node N (1 to 225, default 1); --mode: ANSI or plain\n"
      "  instead of the drop file's mode.\n",
      stderr);
  return 2;
}

// Empty when the options are good, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, ShowOptions* options) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--screen") {
      options->screen = true;
    } else if (arg == "--node" || arg == "--mode") {
      if (i + 1 >= argc) return arg + " needs a value";
      const std::string value = argv[++i];
      if (arg == "--mode") {
        options->mode = orv::UpperCase(orv::Text(value)).Str();
        if (options->mode != "ANS" && options->mode != "ASC") {
          return "--mode: expected ANS or ASC, got '" + orv::board::ShownBytes(value) + "'";
        }
      } else {
        int32_t node = 0;
        if (!orv::TryTextToLong(orv::Text(value), &node) || node < 1 || node > 225) {
          return "--node: expected a node number from 1 to 225, got '" +
                 orv::board::ShownBytes(value) + "'";
        }
        options->node = node;
      }
    } else if (arg.rfind("-", 0) == 0) {
      return "unknown option '" + orv::board::ShownBytes(arg) + "'";
    } else if (options->file.empty()) {
      options->file = arg;
    } else {
      return "one FILE at a time, then '" + orv::board::ShownBytes(arg) + "' is one too many";
    }
  }
  return options->file.empty() ? "name the file to show" : "";
}

// The expansion a caller receives, without the actions: prompts, delays and
// hang-ups do not happen, and the pause and hang-up codes stay as text.
void Emit(const orv::Text& chunk, std::string* out) {
  orv::Pieces pieces;
  orv::ExpandCodes(chunk, &pieces, false);
  for (const orv::Text& piece : pieces) out->append(piece.View());
}

// Reads the file as the display does: lines end at a carriage return, line
// feeds and carriage returns are the previous line's end, and long lines or
// escape sequences start new chunks of at most 255 characters.
bool RenderFile(const std::string& name, std::string* out) {
  orv::TextFile file;
  if (file.OpenRead(orv::Text(name)) != orv::kDosOk) return false;
  while (!file.Eof()) {
    orv::Text chunk;
    char c = 0;
    while (file.ReadChar(&c)) {
      if (c != '\r' && c != '\n') {
        if (chunk.Length() == orv::Text::kMax || (c == kEsc && !chunk.Empty())) {
          Emit(chunk, out);
          chunk.Clear();
        }
        chunk += c;
      }
      char next = 0;
      if (!file.PeekChar(&next) || next == '\r' || file.Eof()) break;
    }
    if (file.Error() != 0) return false;
    Emit(chunk, out);
    if (!file.Eof()) *out += "\r\n";
  }
  return file.Error() == 0;
}

void PrintScreen(const std::string& bytes) {
  orv::TextScreen& screen = orv::Screen();
  screen.SetMode(25);
  screen.Window(1, 1, orv::TextScreen::kColumns, kScreenRows);
  orv::Session().ScreenRows = 25;
  orv::Drop().SetStatusDisplayOn(false);  // the caller's screen has no status rows
  if (orv::Drop().PageLength() == 0) orv::Drop().SetPageLength(kScreenRows);
  orv::ResetAnsiState();
  for (char c : bytes) orv::LocalAnsiPut(c);
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= orv::TextScreen::kColumns; ++column) {
      orv::AppendCp437AsUtf8(screen.CharAt(column, row), &text);
    }
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int ShowCommand(int argc, char** argv) {
  ShowOptions options;
  const std::string problem = ParseOptions(argc, argv, &options);
  if (!problem.empty()) return Usage(problem);
  if (std::getenv("ORVANE") == nullptr) {
    std::fputs("orvboard: show: ORVANE is not set: it names the board's directory\n", stderr);
    return 1;
  }
  orv::Kit().NodeNumber = static_cast<uint8_t>(options.node);
  orv::LoadSystemConfig();
  orv::LoadDropFile();
  if (!options.mode.empty()) orv::Drop().SetGraphicsMode(orv::Text(options.mode));

  std::string bytes;
  if (!RenderFile(options.file, &bytes)) {
    // The system's reason, asked of the name as given (the display also
    // finds DOS names without regard to case).
    const int fd = open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    const char* reason = fd < 0 ? std::strerror(errno) : "a read error";
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "orvboard: show: cannot read %s: %s\n", options.file.c_str(), reason);
    return 1;
  }
  if (options.screen) {
    PrintScreen(bytes);
  } else {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  return 0;
}
