#include "orvane/door/terminal_probe.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "orvane/door/control_chars.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/screen.h"
#include "orvane/door/testing.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/line/lines.h"
#include "orvane/util/clock.h"

namespace orv::api {
namespace {

using namespace control;  // NOLINT
// Longer than any reply a terminal sends: past it the bytes are no reply.
constexpr size_t kMostReply = 64;
// No screen is this large; a bigger figure is cut to it.
constexpr int kMostFigure = 9999;
// The rest of a sequence comes with its ESC (as the key reader takes it).
constexpr int64_t kSequenceMs = 250;
// A reply later than this after the probe gave up is taken as typed keys.
constexpr int64_t kLateReplyMs = 30000;
// Keys typed during the probe kept for the door, as many as a line holds;
// a flood drops the rest, as an overrun would.
constexpr size_t kMostKeys = 16384;
// "CTerm" in the attributes reply: its letters as numbers.
constexpr int kCtermName[] = {67, 84, 101, 114, 109};

struct ProbeState {
  bool report_awaited = false;
  bool attributes_awaited = false;
  int64_t awaited_until = 0;
  TerminalProbe last;
};

ProbeState& State() {
  static ProbeState state;
  return state;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The numbers between ";", an empty one as -1.
std::vector<int> Figures(std::string_view text) {
  std::vector<int> figures;
  int n = -1;
  for (char c : text) {
    if (c == ';') {
      figures.push_back(n);
      n = -1;
      continue;
    }
    n = n < 0 ? c - '0' : n * 10 + (c - '0');
    if (n > kMostFigure) n = kMostFigure;
  }
  figures.push_back(n);
  return figures;
}

ReplyStep Attributes(char marker, const std::vector<int>& figures) {
  ReplyStep step;
  step.state = ReplyState::Attributes;
  constexpr size_t kName = std::size(kCtermName);
  if (marker != '=' || figures.size() < kName) return step;
  for (size_t i = 0; i < kName; ++i) {
    if (figures[i] != kCtermName[i]) return step;
  }
  step.cterm = true;
  for (size_t i = kName; i < figures.size(); ++i) {
    if (figures[i] < 0) continue;
    if (!step.version.empty()) step.version += '.';
    step.version += std::to_string(figures[i]);
  }
  return step;
}

}  // namespace

ReplyStep ReadProbeReply(std::string_view after) {
  if (after.empty()) return {};
  if (after[0] != '[' || after.size() > kMostReply) return {ReplyState::NotReply};
  size_t i = 1;
  char marker = 0;
  if (i < after.size() && (after[i] == '?' || after[i] == '=' || after[i] == '>')) {
    marker = after[i++];
  }
  const size_t figures_at = i;
  while (i < after.size() && (IsDigit(after[i]) || after[i] == ';')) ++i;
  if (i == after.size()) return {};
  if (i + 1 != after.size()) return {ReplyState::NotReply};
  const std::vector<int> figures = Figures(after.substr(figures_at, i - figures_at));
  const char final = after[i];
  if (final == 'c') return Attributes(marker, figures);
  if (final == 'R' && marker == 0 && figures.size() == 2 && figures[0] > 0 && figures[1] > 0) {
    ReplyStep step;
    step.state = ReplyState::CursorReport;
    step.row = figures[0];
    step.column = figures[1];
    return step;
  }
  return {ReplyState::NotReply};
}

bool ProbeReplyAwaited() {
  const ProbeState& s = State();
  return (s.report_awaited || s.attributes_awaited) && MonotonicMs() < s.awaited_until;
}

bool TakeLateProbeReply(const ReplyStep& reply) {
  if (!ProbeReplyAwaited()) return false;
  ProbeState& s = State();
  bool* awaited = reply.state == ReplyState::CursorReport ? &s.report_awaited
                  : reply.state == ReplyState::Attributes ? &s.attributes_awaited
                                                          : nullptr;
  if (awaited == nullptr || !*awaited) return false;
  *awaited = false;
  return true;
}

const TerminalProbe& LastProbe() {
  return State().last;
}

void CallerScreenSize(int* columns, int* rows) {
  const BoardDropFile& file = StartDropFile();
  const TerminalProbe& probe = State().last;
  const int page = Drop().PageLength();
  *columns = file.screen_columns > 0 ? file.screen_columns : probe.columns > 0 ? probe.columns : 80;
  // Without a better word the page and the prompt's row below it.
  *rows = file.screen_rows > 0 ? file.screen_rows
          : probe.rows > 0     ? probe.rows
          : page > 0           ? page + 1
                               : 25;
}

TerminalProbe ProbeTerminal(std::chrono::milliseconds timeout) {
  TerminalProbe probe;
  // Anything but an ANSI terminal would show the questions as text.
  if (Drop().LocalSession() || !CallerHasAnsi() || !ComCarrier()) return probe;
  ProbeState& s = State();
  const CallerScreen& view = screen::View();
  // The far corner, the cursor report there, the attributes, and back: the
  // terminal answers each question where it stands among the moves.
  const std::string ask = "\x1b[999;999H\x1b[6n\x1b[c\x1b[" + std::to_string(view.CursorRow()) +
                          ";" + std::to_string(view.CursorColumn()) + "H";
  ComSend(Text(ask));
  LinesFlushAll();
  s.report_awaited = true;
  s.attributes_awaited = true;
  const int64_t end = MonotonicMs() + (timeout.count() > 0 ? timeout.count() : 0);
  s.awaited_until = end + kLateReplyMs;
  // A sequence begun before the end may finish a little after it, never
  // later: a flood of ESCs must not keep the probe going.
  const int64_t last_end = end + kSequenceMs;

  // Keys typed meanwhile, in order, for the door; `sequence` what came after
  // an ESC while it may still be a reply.
  std::string keys;
  const auto keep = [&keys](std::string_view bytes) {
    if (keys.size() < kMostKeys) keys.append(bytes.substr(0, kMostKeys - keys.size()));
  };
  std::string sequence;
  bool in_sequence = false;
  int64_t sequence_end = 0;
  while (s.report_awaited || s.attributes_awaited || in_sequence) {
    const int64_t until = in_sequence && sequence_end > end
                              ? (sequence_end < last_end ? sequence_end : last_end)
                              : end;
    const int64_t left = until - MonotonicMs();
    const int byte = left > 0 ? WaitCallerByte(static_cast<int>(left)) : -1;
    if (byte < 0) break;
    const char c = static_cast<char>(byte);
    if (!in_sequence) {
      if (c == kEsc) {
        in_sequence = true;
        sequence.clear();
        sequence_end = MonotonicMs() + kSequenceMs;
      } else {
        keep(std::string_view(&c, 1));
      }
      continue;
    }
    sequence += c;
    const ReplyStep step = ReadProbeReply(sequence);
    if (step.state == ReplyState::Incomplete) continue;
    if (step.state == ReplyState::NotReply) {
      keep("\x1b");
      if (c == kEsc) {
        // An ESC of its own, then perhaps the reply.
        keep(std::string_view(sequence).substr(0, sequence.size() - 1));
        sequence.clear();
        sequence_end = MonotonicMs() + kSequenceMs;
      } else {
        keep(sequence);
        in_sequence = false;
      }
      continue;
    }
    in_sequence = false;
    probe.answered = true;
    if (step.state == ReplyState::CursorReport) {
      s.report_awaited = false;
      probe.rows = step.row;
      probe.columns = step.column;
    } else {
      s.attributes_awaited = false;
      probe.cterm = step.cterm;
      probe.version = step.version;
    }
  }
  // A piece cut off goes to the door as typed; the key reader still knows a
  // reply from it, should the rest come.
  if (in_sequence) {
    keep("\x1b");
    keep(sequence);
  }
  ReturnCallerBytes(keys);

  if (!probe.answered) return probe;
  s.last = probe;
  if (probe.columns > 0) {
    int columns = 0, rows = 0;
    CallerScreenSize(&columns, &rows);
    screen::View().Resize(columns, rows);
  }
  return probe;
}

void ResetProbeForTests() {
  State() = ProbeState{};
}

}  // namespace orv::api
