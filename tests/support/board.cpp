/*
 * Prepares a one-node board in a temporary directory and runs the door binary on it. The
 * constructor fills the records and strings with defaults, a test changes what it needs, Write
 * puts them on disk, and Run starts the door there. Run does not call Write, so changes made after
 * the last Write do not reach the door. All paths go through the same directory and most file
 * names carry the node number, which ties the steps together.
 */
#include "tests/support/board.h"

#include <cstdio>
#include <fstream>

namespace orv::test {
namespace {

void WriteBytes(const std::string& path, const uint8_t* bytes, size_t size, bool append) {
  std::ofstream f(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  f.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

}  // namespace

// Every path in the configuration points at the temporary directory, so what the door reads and
// writes through them stays inside the board and goes away with it.
TestBoard::TestBoard() {
  const Text home(dir.Path());
  config.SetHomePath(home);
  config.SetSystemPath(home);
  config.SetLogPath(home);
  config.SetConfAccessPath(home);
  config.SetBaudRate(0);
  config.SetLineMode25(true);
  config.SetNodeCount(1);
  config.SetStatusForeground(15);
  config.SetStatusBackground(1);
  config.SetStatusHighlight(14);
  config.SetLanguagePath(1, home);

  drop.SetUserName("Test Caller");
  drop.SetUserLocation("Testville");
  // Copied once, while node still has its default; a later change to node does not reach the drop
  // record.
  drop.SetDropNodeNumber(static_cast<uint8_t>(node));
  drop.SetGraphicsMode("ANS");
  drop.SetPageLength(24);
  drop.SetSecondsLeft(3600);
  drop.SetTimeLeftBase("");
  drop.SetLanguageNumber(1);
  drop.SetStatusDisplayOn(true);

  strings = {
      {10, "@X0E"},  // the chat colours: the sysop's, the caller's
      {11, "@X0B"},
      {71, "Press any key to continue"},
      {72, "More [Y/n/ns]?"},
      {73, "The sysop is viewing a file, please wait..."},
      {74, "The sysop is back."},
      {200, "Warning: your time is nearly up!"},
  };
}

std::string TestBoard::Path(const std::string& name) const {
  return dir / name;
}

void TestBoard::WriteText(const std::string& name, const std::string& content) const {
  WriteFile(Path(name), content);
}

void TestBoard::AppendRecord(const std::string& name, const uint8_t* bytes, size_t size) const {
  WriteBytes(Path(name), bytes, size, true);
}

// CONFIG and ORVDOOR are replaced whole on each call, which also drops records appended to them
// earlier. With string_records at 0 or less the string file is left alone.
void TestBoard::Write() const {
  const std::string n = std::to_string(node);
  WriteBytes(Path("CONFIG." + n), config.Data(), SystemConfigRecord::kSize, false);
  WriteBytes(Path("ORVDOOR." + n), drop.Data(), DropFileRecord::kSize, false);
  if (string_records <= 0) return;
  const int language = drop.LanguageNumber() == 0 ? 1 : drop.LanguageNumber();
  // Each string owns a 256-byte slot and unused slots stay zero. Entry 71 starts at 70 * 256 =
  // 17920, and 200 records make 51200 bytes.
  std::string base(static_cast<size_t>(string_records) * 256, '\0');
  for (const auto& [index, text] : strings) {
    // An index outside the table would put the record pointer outside the buffer, so such entries
    // are left out.
    if (index < 1 || index > string_records) continue;
    uint8_t* record =
        reinterpret_cast<uint8_t*>(base.data()) + static_cast<size_t>(index - 1) * 256;
    Text(text).ToField(record, 256);
  }
  WriteFile(Path("STRS" + std::to_string(language) + "." + n), base);
}

std::map<std::string, std::string> TestBoard::Env() const {
  return {
      {"ORVANE", dir.Path()},
      {"ORVANE_CONSOLE", "none"},
      {"ORVANE_SCREEN_DUMP", ScreenDumpPath()},
      {"ORVANE_CLOCK", "2026-12-22T12:00:00"},
  };
}

RunResult TestBoard::Run(std::vector<std::string> args,
                         std::map<std::string, std::string> extra_env, std::string stdin_bytes,
                         std::vector<int> keep_fds) const {
  RunOptions options;
  options.args = std::move(args);
  options.env = Env();
  for (auto& [key, value] : extra_env) {
    // kUnset begins with a NUL byte, which no environment value can contain, so it cannot collide
    // with a real setting, not even an empty one.
    if (value == kUnset) {
      options.env.erase(key);
    } else {
      options.env[key] = value;
    }
  }
  // A dump left by an earlier run must not pass for this one's.
  std::remove(ScreenDumpPath().c_str());
  options.cwd = dir.Path();
  options.stdin_bytes = std::move(stdin_bytes);
  options.keep_fds = std::move(keep_fds);
  return RunProgram(ORV_LASTCALL_BIN, options);
}

// Without a dump file the result is an empty dump whose valid is false, so a test should check
// valid before it trusts a missing text.
ScreenDump TestBoard::ReadScreenDump() const {
  if (!PathExists(ScreenDumpPath())) return {};
  return ParseScreenDump(ReadFile(ScreenDumpPath()));
}

}  // namespace orv::test
