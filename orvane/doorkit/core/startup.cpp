/*
 * Takes a door from its parsed command line to a running session. DoorStartup settles where
 * settings and caller data come from, then fills the shared KitState in steps that build on each
 * other: node number, kit memory, settings, node lock, drop record, texts, line, session values,
 * port and screen. SetCommandLine must have run before it, since the options and arguments are
 * read here. A refused start leaves through FatalMessage or StartupFault, and neither returns.
 */
#include "orvane/doorkit/core/startup.h"

#include <new>
#include <string>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/built_in_board.h"
#include "orvane/doorkit/core/capture.h"
#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/drop_file_load.h"
#include "orvane/doorkit/core/first_record.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/node_guard.h"
#include "orvane/doorkit/core/startup_log.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/supervision/output_wait.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/dos/inherited_fds.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/line/line_setting.h"
#include "orvane/platform/line/lines.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"
#include "orvane/util/time_text.h"

namespace orv {

Text KitBanner() {
  return "ORVANE Door Kit Version 1.0Beta";
}

[[noreturn]] void FatalMessage(const Text& message, uint8_t exit_code) {
  TextScreen& screen = Screen();
  screen.Window(1, 1, TextScreen::kColumns, screen.Rows());
  screen.SetTextAttr(0x07);
  screen.ClrScr();
  const Text lines[] = {KitBanner(), Text(76, '\xC4'), Text("\xFE ") + message};
  for (const Text& line : lines) LocalMessageLine(line);
  LogStartupFault(message.Str());
  Terminate(exit_code);
}

namespace {

Text HomeDirectory() {
  return GetEnvironment("ORVANE");
}

template <typename T, typename... Args>
std::unique_ptr<T> Allocate(Args... args) {
  T* p = new (std::nothrow) T(args...);
  // The nothrow form gives null when the heap is full, and that ends as run error 203 instead of
  // an exception.
  if (p == nullptr) RunError(203, "kit memory");
  return std::unique_ptr<T>(p);
}

// Needs the settings and the drop record filled and the session allocated. SecondsAllowed gets the
// largest 32-bit value as a placeholder, which DoorStartup replaces with the drop record's seconds
// left.
void SetSessionStartValues() {
  DoorSession& s = Session();
  const SystemConfigRecord& cfg = Config();
  s.NodeNumber = Drop().DropNodeNumber();
  s.DoorValueA = 1;
  s.DoorValueB = 1;
  s.PagePause = false;
  s.LineCount = 1;
  s.SessionLogged = false;
  s.ScreenRows = cfg.LineMode25() ? 25 : 50;
  s.TimeWarned = false;
  s.SecondsAllowed = 2147483647;
  s.NextEvent.SetTime("00:00");
  s.NextEvent.flags = 1;
  s.LastEvent.SetTime("xx:xx");
  s.StatusLineMode = 1;
  s.ForcedLogoff = false;
  s.StopDisplay = false;
  s.FileDisplayOff = false;
  s.StatusPageCycle = 0;
  s.NoHangup = false;
  s.CarrierWatch = true;
  s.TimeLimitOn = true;
  s.LastLocalKey = TimeText();
}

}  // namespace

// The file name comes from Kit().NodeNumber, so that must be set first: node 7 reads CONFIG.7.
void LoadSystemConfig() {
  SystemConfigRecord& cfg = Config();
  cfg.Clear();
  const Text name =
      HomeDirectory() + "\\CONFIG." + IntToText(static_cast<int16_t>(Kit().NodeNumber), 0);
  // The node runs on zeros then.
  if (!ReadFirstRecord(name, SystemConfigRecord::kSize, cfg.Data(), "the node's settings")) {
    // A failed read may have left part of a record behind, so the clearing before it is not
    // enough.
    cfg.Clear();
  }
}

[[noreturn]] void StartupFault(const std::string& line, uint8_t exit_code) {
  // The one line a board's log gets; a drawn console shows it as well.
  SysopNote(line);
  // FatalMessage writes the startup log itself, so the call below it runs only when no console is
  // drawn and the fault is logged once either way.
  if (ConsoleDrawn()) FatalMessage(Text(line), exit_code);
  LogStartupFault(line);
  Terminate(exit_code);
}

namespace {

// The directory of a door without a board: --door-dir, else the working one.
Text DoorDirectory() {
  const std::string& dir = Options().door_dir;
  if (dir.empty()) return ".";
  // Refused rather than cut, since a shortened path would name another directory.
  if (dir.size() > kBuiltInDirMost) {
    StartupFault("--door-dir " + dir + ": longer than " + std::to_string(kBuiltInDirMost) +
                 " characters; start the door in that directory instead");
  }
  return Text(dir);
}

// The sysop at the console is the caller: an hour, ANSI, no line.
void FillLocalDrop(int node) {
  const Text name = Options().name.empty() ? LoginName() : Text(Options().name);
  BoardDropFile caller;
  caller.user_name = name.Str();
  caller.real_name = name.Str();
  caller.location = "Local";
  caller.security = 255;
  caller.seconds_left = 60 * 60;
  caller.ansi = true;
  caller.node = node;
  FillDropRecord(caller, TimeText(), &Drop());
}

// A --line fd:N must be a descriptor the board handed over, as a drop
// file's handle must.
void CheckLineOption(const std::string& line) {
  // Only a descriptor setting is checked here; an empty, unreadable or other kind of setting
  // passes without a message.
  LineSetting setting;
  std::string why;
  if (line.empty() || !ParseLineSetting(line, &setting, &why)) return;
  if (setting.kind != LineKind::kFd) return;
  const std::string fault = InheritedLineFault(setting.fd);
  if (!fault.empty()) StartupFault("--line " + line + ": " + fault);
}

// The port a door on a board's own files reaches its caller through.
int NodePort() {
  // A port of 0 or one above kLinePorts falls back to 1, so the setting name built from it refers
  // to a port in range.
  const int port = Config().PortNumber();
  return port >= 1 && port <= kLinePorts ? port : 1;
}

// The default console on the caller's own terminal would draw the status
// rows and the sysop's messages into the caller's picture: none then.
void KeepConsoleOffTheLine() {
  // With no drawn console, a console the sysop named, or no line at all there is nothing to keep
  // apart, and the console is confirmed as it is.
  if (!ConsoleDrawn() || ConsoleNamed() || Config().BaudRate() == 0) return ConsoleConfirm();
  const Text value = GetEnvironment(LineSettingName(NodePort()).c_str());
  LineSetting setting;
  std::string why;
  if (!ParseLineSetting(value.View(), &setting, &why)) return ConsoleConfirm();
  bool shared = false;
  switch (setting.kind) {
    case LineKind::kStdio:
      // Either descriptor is enough: input or output alone on the console's terminal already mixes
      // the two pictures.
      shared = ConsoleTerminalIs(0) || ConsoleTerminalIs(1);
      break;
    case LineKind::kFd:
      shared = ConsoleTerminalIs(setting.fd);
      break;
    case LineKind::kTty:
      shared = ConsoleTerminalIsPath(setting.path);
      break;
    // A network connection is no terminal, so the console cannot be sharing it.
    case LineKind::kTcp:
      break;
  }
  if (shared) {
    ConsoleGiveUp();
  } else {
    ConsoleConfirm();
  }
}

// The upper bound also keeps the node within the uint8_t that DoorStartup casts it to.
void CheckNodeArgument(const Text& arg1, int node) {
  if (arg1.Empty() || node < 1 || node > 225) {
    FatalMessage("Nodenumber expected on Commandline [1-225]");
  }
}

}  // namespace

void DoorStartup() {
  BeginStartupLog();
  InstallEndSignals();
  ResetAnsiState();

  const DoorOptions& options = Options();
  // The options were parsed before this function ran; their error is reported here, once the
  // startup log has begun.
  if (!options.error.empty()) StartupFault(options.error);
  CheckLineOption(options.line);
  const bool from_file = options.HasDropFile();
  const Text home = HomeDirectory();
  // --local is no board even where ORVANE is set; a drop file alone is none
  // when ORVANE is not.
  const bool board = !options.local && !home.Empty();
  if (!board && !options.local && !from_file) {
    FatalMessage("Set enviromentstring (e.g. SET ORVANE=C:\\ORVANE)");
  }

  // The named drop file is read first: a bad one stops the door before it
  // touches a board file or the line.
  BoardDropFile caller;
  if (from_file) {
    int file_node = 0;
    std::string fault;
    if (!ReadStartDropFile(options.drop_file, ParamStr(1), &caller, &file_node, &fault)) {
      StartupFault(fault);
    }
    // A node typed on the command line stays; only an empty argument takes the file's node. Both
    // then pass the same range check below.
    if (ParamStr(1).Empty()) SetParamStr(1, Text(std::to_string(file_node)));
  } else if (options.local && ParamStr(1).Empty()) {
    SetParamStr(1, "1");
  }

  const Text arg1 = ParamStr(1);
  const int node = TextToInt(arg1);
  CheckNodeArgument(arg1, node);
  if (board && !FileExists(home + "\\CONFIG." + arg1)) {
    FatalMessage(StripTrailingBackslash(home) + "\\CONFIG." + arg1 + " does not exist!");
  }

  KitState& kit = Kit();
  kit.NodeNumber = static_cast<uint8_t>(node);
  kit.QuickStart = UpperCase(ParamStr(2)) == "QUICK";
  kit.OwnBoard = board;

  kit.Kit = Allocate<KitRecord>();
  kit.Kit->Session = Allocate<DoorSession>();
  // The four blocks hold 50 + 49 + 51 + 50 = 200 entries. They are allocated under QUICK as well,
  // which skips only the loading of texts.
  kit.Kit->StringBlock1 = Allocate<StringBlock>(50);
  kit.Kit->StringBlock2 = Allocate<StringBlock>(49);
  kit.Kit->StringBlock3 = Allocate<StringBlock>(51);
  kit.Kit->StringBlock4 = Allocate<StringBlock>(50);

  // Settings come before the lock because HoldNode takes its directory from Config().HomePath().
  if (board) {
    LoadSystemConfig();
  } else {
    LoadBuiltInConfig(DoorDirectory());
  }
  // A local try-out writes nothing; every other door holds its node.
  if (!options.local) HoldNode(Config().HomePath(), node);
  // The node is already held here unless --local was given, so a busy node stops the start before
  // LoadDropFile runs.
  if (from_file) {
    StartDropFile() = caller;
    if (!board) UseDropFileBoardNames(caller);
    FillDropRecord(caller, TimeText(), &Drop());
  } else if (options.local) {
    FillLocalDrop(node);
  } else {
    LoadDropFile();
  }
  if (!kit.QuickStart) {
    if (board) {
      LoadStringBase();
    } else {
      LoadKitTexts();
    }
  }
  if (from_file) {
    std::string fault;
    // Stays -1 when the drop file hands over no descriptor, and the inheritance check is then
    // skipped.
    int handle = -1;
    if (!UseDropFileLine(options.drop_file, caller, options.utf8, &fault, options.line, &handle)) {
      StartupFault(fault);
    }
    if (handle >= 0) {
      fault = InheritedLineFault(handle);
      if (!fault.empty()) StartupFault(options.drop_file + ": line 2: " + fault);
    }
  } else if (!options.line.empty()) {
    // The command line wins over the sysop's ORVANE_COM<n> here too.
    SetEnvironment(LineSettingName(NodePort()).c_str(), Text(options.line));
  }
  // Must follow the steps that put the line setting in the environment, where it is read back, and
  // come before the port opens and the status line is drawn.
  KeepConsoleOffTheLine();

  SetSessionStartValues();
  // No baud rate means no line, so the session counts as local whatever the drop file said.
  // EndSessionOnSignal relies on this flag to end a session whose sysop terminal has gone.
  if (Config().BaudRate() == 0) Drop().SetLocalSession(true);
  Session().SecondsAllowed = Drop().SecondsLeft();

  ComOpen();
  InstallOutputWaitSupervision();
  if (Drop().CaptureOn()) OpenCaptureFile(kit.NodeNumber, Drop().DropNodeNumber());

  TextScreen& screen = Screen();
  // Taken before the status line is drawn and the window is set, as both may move the cursor.
  kit.SavedCursorColumn = screen.WhereX();
  kit.SavedCursorRow = screen.WhereY();

  UpdateStatusLine();

  DoorSession& s = Session();
  // One row of slack is allowed: 50 rows are kept on a screen reporting 49, but with 48 the
  // session drops to 25. The two mode flags change along with it so the settings agree with the
  // session.
  if (s.ScreenRows > screen.Rows() + 1) {
    s.ScreenRows = 25;
    Config().SetLineMode25(true);
    Config().SetLineMode50(false);
  }
  // Rows 1 and 2 and the last two stay outside the window: 25 rows leave 3 to 23, and 50 leave 3
  // to 48.
  screen.Window(1, 3, TextScreen::kColumns, s.ScreenRows - 2);
  // Positions now count from the window's top at row 3, so a saved row 10 becomes 8 and the cursor
  // stays where it was on the screen.
  screen.GotoXY(kit.SavedCursorColumn, kit.SavedCursorRow - 2);
  EndStartupLog();
}

}  // namespace orv
