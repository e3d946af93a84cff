// The caller's terminal asked for its size (a cursor report from the far
// corner) and its kind (the device-attributes reply, which names a CTerm
// terminal and its version). The replies never reach the door's keys, and
// the keys the caller types meanwhile still do, in order.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// What the caller's terminal said of itself.
struct TerminalProbe {
  bool answered = false;  // a reply came to either question
  int columns = 0;        // from the cursor report; 0 when none came
  int rows = 0;
  bool cterm = false;   // the attributes reply names a CTerm terminal
  std::string version;  // its version, the reply's numbers joined by "." ("1.316")
};

// Long enough for a reply over a slow link, short enough to do at the start.
constexpr std::chrono::milliseconds kProbeTimeout{1500};

namespace api {

// Asks an ANSI caller's terminal and waits at most `timeout` (real time) for
// both replies. The cursor goes back where it was; nothing reaches the local
// screen or the capture. A local session or a caller without ANSI is not
// asked (an answer with nothing). The size, where the drop file gives none,
// becomes the caller's (Caller(), the model of the caller's screen).
TerminalProbe ProbeTerminal(std::chrono::milliseconds timeout = kProbeTimeout);
// The last probe's answer.
const TerminalProbe& LastProbe();
// The caller's screen: the drop file's columns and rows where it has them,
// else the probe's, else 80 columns and the page length's rows and one.
void CallerScreenSize(int* columns, int* rows);

// A reply of the terminal, byte by byte after its ESC.
enum class ReplyState : uint8_t { Incomplete, CursorReport, Attributes, NotReply };
struct ReplyStep {
  ReplyState state = ReplyState::Incomplete;
  int row = 0;
  int column = 0;
  bool cterm = false;
  std::string version;
};
ReplyStep ReadProbeReply(std::string_view after_esc);
// A probe gave up on a reply a little while ago: the key reader drops it
// when it comes (a cursor report would read as F3).
bool ProbeReplyAwaited();
// True when `reply` is one still awaited, now taken; false: it is no reply.
bool TakeLateProbeReply(const ReplyStep& reply);

}  // namespace api
}  // namespace orv
