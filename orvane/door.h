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

#include "orvane/door/input.h"
#include "orvane/door/key.h"
#include "orvane/door/print.h"
#include "orvane/door/session_end.h"
#include "orvane/door/session_info.h"

namespace orv {

using InputOptions = api::InputOptions;

class Door {
 public:
  // The kit's whole start: command line, memory stop, console, port, board.
  // A bad command line or a missing board ends the program here with the
  // kit's message and exit code.
  Door(int argc, char** argv);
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
    session_end::Output([&] { print::Print(static_cast<fmt::string_view>(format), args...); });
    PrintLn();
  }
  void PrintLn();                         // CR LF
  void PrintText(std::string_view text);  // caller text: no codes, controls as "?"
  void PrintTextLn(std::string_view text);
  void PrintRaw(std::string_view text);  // bytes as they are, no codes
  void PrintRawLn(std::string_view text);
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

  orv::Caller Caller() const;
  // Minutes the caller has left, counted now (the status row shows it too).
  int MinutesLeft();
  // A line in the node log (not written for a local session).
  void Log(std::string_view text);
  // Whether the end of the session is logged and Alt-L locks out; on by default.
  void LogSession(bool on);

 private:
  int RunSession(const std::function<int()>& session);
  void BeforeInput();
};

}  // namespace orv
