// DoorRun: a built door started as a board starts it (a drop file written
// for the test's caller, the caller on a socket pair or the standard
// streams, an optional sysop console on a pseudo-terminal), played from the
// caller's side, ended in any way a session ends, and read back: the exit,
// the node log, the files of the door's directory. Every wait is bounded; a
// door that does not do what is awaited is a Failure naming what was
// awaited, with the caller's screen and the door's standard error.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/door/caller_screen.h"
#include "orvane/door/session_end.h"
#include "orvane/testing/caller.h"
#include "orvane/testing/failure.h"
#include "orvane/testing/screen.h"
#include "orvane/testing/telnet_client.h"
#include "orvane/testing/terminal_keys.h"

namespace orv::testing {

enum class LineKind : uint8_t {
  Socket,           // a socket pair; a DOOR32.SYS or BBSDEV.DRP hands it over, telnet on DOOR32.SYS
  StandardStreams,  // the door's standard input and output are the caller's line
};

struct DoorOptions {
  Caller caller;
  DropFormat format = DropFormat::Door32Sys;
  LineKind line = LineKind::Socket;
  std::vector<std::string> args;  // the door's own, after the node
  // The door's directory (its working directory). Empty: a fresh one,
  // removed with the DoorRun.
  std::string directory;
  std::map<std::string, std::string> files;   // written into the directory first
  bool sysop_console = false;                 // the sysop's console on a pseudo-terminal
  std::map<std::string, std::string> env;     // added to the door's environment
  std::string clock = "2027-01-04T12:00:00";  // the door's clock at its start
  int timeout_ms = 5000;                      // every wait's default
};

struct Exit {
  int code = -1;   // the exit code; -1 when a signal killed the door
  int signal = 0;  // that signal, else 0
  // The kit's words for the end ("Lost carrier", "Usertime expired", ...);
  // empty when the door's session simply returned.
  std::string reason;
  std::optional<EndReason> end;  // `reason` as the door API names it
  std::vector<std::string> log;  // the node log's lines
  std::string err;               // what the door wrote to standard error
};

class DoorRun {
 public:
  // Starts `program` at once; a Failure when it cannot start.
  explicit DoorRun(std::string program, DoorOptions options = {});
  // A door still running is killed; a fresh directory is removed.
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // The caller's side. Text goes out as the caller types it ("\r" is Enter);
  // a Failure when the door does not take it within the timeout.
  void Type(std::string_view text);
  void Press(Key key);
  // A long text as a terminal pastes it: as fast as the line takes it, or
  // at `chars_per_second`.
  void Paste(std::string_view text, int chars_per_second = 0);

  // What the caller sees now (what the door sent so far, drawn).
  testing::Screen Screen();
  // The bytes the caller received as they came on the line, telnet included.
  std::string Raw();
  // The same without telnet: what the terminal was given.
  std::string Received();

  // Until `text` comes (after what the last wait matched; colour and cursor
  // sequences do not count). Failure, with the screen, when it does not.
  void WaitFor(std::string_view text, int timeout_ms = -1);
  // Until `ready` holds for the screen; `what` names it in the failure.
  void WaitFor(const std::function<bool(const testing::Screen&)>& ready, std::string_view what,
               int timeout_ms = -1);
  // Until the first of `texts` comes; answers which (its index).
  size_t WaitForAny(const std::vector<std::string>& texts, int timeout_ms = -1);
  // Both as results rather than failures.
  Result Await(std::string_view text, int timeout_ms = -1);
  Result Await(const std::function<bool(const testing::Screen&)>& ready, std::string_view what,
               int timeout_ms = -1);

  // Every end on demand.
  void Hangup();                   // the caller drops the line
  void AdvanceClock(int minutes);  // the door's clock steps on
  void SysopKey(Key key);          // a named key on the console (PgUp, F1 ...)
  void SysopAlt(char key);         // Alt-H, Alt-X, ...
  void SysopType(std::string_view text);
  void Signal(int signal_number);
  // Until the door ends; Failure (the door killed) when it does not.
  Exit WaitForExit(int timeout_ms = -1);
  bool Running();

  // The door's directory: every file under it by its relative path, and one.
  std::map<std::string, std::string> Files() const;
  std::optional<std::string> File(std::string_view name) const;
  const std::string& Directory() const { return directory_; }
  pid_t Pid() const;

 private:
  struct Process;

  void Start();
  // Kills a door still running, closes every descriptor, removes the files.
  void Stop();
  // Reads, writes and looks for the end for at most `ms`; true when
  // anything happened.
  bool Pump(int ms);
  void Take(std::string_view wire);
  Result AwaitAny(const std::vector<std::string>& texts, int timeout_ms, size_t* which);
  void Send(std::string_view data, int chars_per_second);
  void Console(std::string_view bytes);
  int Timeout(int ms) const { return ms < 0 ? options_.timeout_ms : ms; }
  std::string Story(std::string_view what);
  void Reaped(int code, int signal_number);

  std::string program_;
  DoorOptions options_;
  std::string run_dir_;    // drop file, standard streams, clock, screen dump
  std::string directory_;  // the door's
  std::unique_ptr<Process> process_;

  CallerScreen screen_;
  TelnetClient telnet_;
  bool telnet_line_ = false;
  std::string raw_;
  std::string received_;
  std::string plain_;   // received, sequences out, CP437
  size_t matched_ = 0;  // in plain_
  int plain_state_ = 0;
  std::string utf8_pending_;
  std::string out_;  // to the door, not yet taken
  int64_t clock_seconds_ = 0;
  std::optional<Exit> exit_;
};

}  // namespace orv::testing
