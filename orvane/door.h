// The door API: one header for a door author. The kit's start, the session
// with every end unwinding the door's own stack, formatted output where codes
// belong to the door's text only, keys and lines from the caller.
//
//   int main(int argc, char** argv) {
//     orv::Door door(argc, argv);
//     return door.Run([&] { door.Print("Hello, {}!\r\n", door.Caller().name); });
//   }
#pragma once

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvane/door/cp437_text.h"
#include "orvane/door/door_help.h"
#include "orvane/door/edit_line.h"
#include "orvane/door/edit_text.h"
#include "orvane/door/input.h"
#include "orvane/door/key.h"
#include "orvane/door/menu.h"
#include "orvane/door/nodes.h"
#include "orvane/door/print.h"
#include "orvane/door/screen.h"
#include "orvane/door/window.h"
#include "orvane/door/session_end.h"
#include "orvane/door/session_info.h"
#include "orvane/door/session_wait.h"
#include "orvane/door/terminal_probe.h"
#include "orvane/door/store.h"

namespace orv {

using InputOptions = api::InputOptions;
using EditTextOptions = api::EditTextOptions;

class Door {
 public:
  // The kit's whole start: command line, memory stop, console, port, board.
  // A bad command line or a missing board ends the program here with the
  // kit's message and exit code. Before it, "--help" (or "-h") as the first
  // word prints the usage (the kit's options, `info`'s words) and exits 0;
  // no arguments at all print it and exit 1.
  explicit Door(int argc, char** argv, const DoorInfo& info = {});
  // Closes the kit (capture, port, screen) unless the session already ended.
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Runs the session; answers the exit code: 0 (or what `session` returns)
  // when it returns, the end's code when the kit ended it (see SessionEnded).
  template <typename F>
  int Run(F&& session) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      return RunSession([&] {
        session();
        return 0;
      });
    } else {
      return RunSession([&] { return static_cast<int>(session()); });
    }
  }
  // Runs once at the start of any end of the session, before the line is
  // hung up (save the game). Not run when `Run`'s function returns.
  void OnEnd(std::function<void()> fn);
  // Runs after every chat the sysop starts (F1, F2, F3) in any key wait: a
  // door that draws its whole screen draws it again.
  void OnChatEnd(std::function<void()> fn);
  // The end that came, once the session has ended.
  std::optional<SessionEnded> Ended() const;

  // Door text: codes expanded; each argument is caller text, never codes.
  // Output calls never throw: an end seen meanwhile is raised at the next
  // input call or when Run's function returns (see session_end::Output).
  template <typename... Args>
  void Print(fmt::format_string<Args...> format, Args&&... args) {
    session_end::Output([&] { print::Print(static_cast<fmt::string_view>(format), args...); });
  }
  template <typename... Args>
  void PrintLn(fmt::format_string<Args...> format, Args&&... args) {
    session_end::Output([&] { print::PrintLine(static_cast<fmt::string_view>(format), args...); });
  }
  void PrintLn();                         // CR LF
  void PrintText(std::string_view text);  // caller text: no codes, controls as "?"
  void PrintTextLn(std::string_view text);
  void PrintRaw(std::string_view text);  // bytes as they are, no codes
  void PrintRawLn(std::string_view text);
  // Clears the caller's screen, the cursor at the top left on every line.
  void Clear();
  // Sends what waits for the caller now (before the door computes a while);
  // a wait like the input calls.
  void Flush();
  // A display file of the caller's language (name.ORV/.ANS/.ASC): page
  // pause, codes. False when there is none.
  bool ShowFile(std::string_view name);

  Key GetKey();
  std::optional<Key> KeyReady();
  char GetAnswer(std::string_view keys);
  std::string InputLine(size_t max, const InputOptions& options = {});
  char HotkeyMenu(std::string_view file, std::string_view keys);
  // The kit's "press any key" prompt.
  void PressAnyKey();
  // Menus and fields (orvane/door/menu.h, edit_line.h): the index chosen or
  // the text accepted, none on Esc; a numbered list and a plain line for a
  // caller without ANSI.
  std::optional<size_t> LightbarMenu(const std::vector<MenuItem>& items,
                                     const MenuOptions& options = {});
  std::optional<size_t> PopupMenu(const std::vector<MenuItem>& items,
                                  const MenuOptions& options = {});
  std::optional<std::string> EditLine(std::string_view initial, size_t max,
                                      const EditOptions& options = {});

  // The caller's screen (orvane/door/screen.h): each call sends the shortest
  // bytes from what the caller sees now. False, with nothing sent, where the
  // caller's terminal cannot do it (no ANSI: no cursor move, no colour); a
  // box or a fill reaches an ASCII caller in "+-|" and plain characters,
  // from the start of the cursor's line down.
  bool MoveTo(int column, int row);
  bool Colour(uint8_t attribute);
  bool Colour(uint8_t fg, uint8_t bg) { return Colour(MakeAttribute(fg, bg)); }
  void Repeat(char c, int count);  // `c` as caller text: a control as "?"
  bool Fill(const Rect& area, char c = ' ');
  bool DrawBox(const Rect& area, BoxStyle style = BoxStyle::Single, std::string_view title = {});
  // A framed window over what the caller sees; closing it (or its end of
  // life) puts back what was under it. Not open (IsOpen() false, nothing
  // sent) for a caller without ANSI or a frame off the caller's screen.
  Window OpenWindow(const Rect& area, std::string_view title = {},
                    const WindowStyle& style = {}) {
    return orv::OpenWindow(area, title, style);
  }
  // What the caller sees now: cells, colours, cursor.
  const CallerScreen& CallerView() const { return screen::View(); }
  // The text editor (orvane/door/edit_text.h): full-screen, or in
  // `options.area`, for an ANSI caller; line after line for an ASCII one.
  // The lines when the caller saves, none when he abandons them.
  std::optional<std::vector<std::string>> EditText(const std::vector<std::string>& lines = {},
                                                   const EditTextOptions& options = {});

  orv::Caller Caller() const;
  // The board's name and sysop (@BOARDNAME@, @SYSOP@).
  orv::BoardInfo Board() const;
  // The door's directory: --door-dir, else the working directory ("."),
  // on an ORVANE board the board's home.
  std::string Directory() const;
  // The door's own words: those after the node, the kit's options taken out.
  std::vector<std::string> Arguments() const;
  // Minutes the caller has left, counted now (the status row shows it too).
  int MinutesLeft();
  // A line in the node log (not written for a local session).
  void Log(std::string_view text);
  // The key waits end the call (EndReason::Idle, "User timeout") after this
  // many minutes without a key, 1 to 1440; 5 unless set. The caller is
  // warned a minute before.
  void SetIdleLimit(int minutes);
  // Whether the end of the session is logged and Alt-L locks out; on by default.
  void LogSession(bool on);

  // Time, the sysop and the caller's terminal (orvane/door/session_wait.h,
  // orvane/door/terminal_probe.h). Sleep and PageSysop wait as a key wait
  // does, leaving typed keys for later; AddMinutes(-n) takes time.
  void Sleep(std::chrono::milliseconds duration);
  PageAnswer PageSysop(std::string_view reason, const PageOptions& options = {});
  void AddMinutes(int minutes);
  // Asks the caller's terminal its size and kind; a door may at its start.
  TerminalProbe ProbeTerminal(std::chrono::milliseconds timeout = kProbeTimeout);
  // The door's store `name` (orvane/door/store.h) in ORVSTORE.DB of the
  // door's directory, or the file ORVANE_STORE names. One it cannot use:
  // before Run the door ends there, the line "store FILE: reason" in the log
  // and on standard error; inside Run it throws StoreError (uncaught, the
  // session ends with that line).
  Store OpenStore(std::string_view name);
  // The nodes running this door now, this one too (its `self`), from the
  // same file; the first of these calls makes this node one of them.
  std::vector<NodeHere> Nodes();
  // A message to a node of this board (or any node listed); false when it
  // is not here or already has nodes::kMostWaiting of ours waiting. It is
  // caller text, cut to nodes::kMostBytes.
  bool Send(int node, std::string_view text);
  bool Send(const NodeHere& node, std::string_view text);
  // To every other node here: how many took it.
  int Broadcast(std::string_view text);
  // Messages to this node go to `fn` instead of above the caller's prompt.
  void OnMessage(std::function<void(const NodeMessage&)> fn);

 private:
  int RunSession(const std::function<int()>& session);
  void BeforeInput();
  void JoinNodes();
};

}  // namespace orv
