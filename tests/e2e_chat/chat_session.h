// A door run with both parties at their keyboards: the sysop on a
// pseudo-terminal console, the caller on a socket pair as the node's line.
// Both pictures can be read while the door runs, through a real terminal
// emulator fed with what each side received.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/e2e_console/pty_terminal.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/board.h"

namespace orv::test {

class ChatSession {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Makes the board a node with a caller on the line (38400 bps, FOSSIL).
  explicit ChatSession(TestBoard* board);
  ~ChatSession();
  ChatSession(const ChatSession&) = delete;
  ChatSession& operator=(const ChatSession&) = delete;
  bool Ok() const { return terminal_.Ok() && door_end_ >= 0; }

  // Starts the door, `env` added to its environment; the board must be
  // written.
  void Start(const std::map<std::string, std::string>& env = {});
  // True once the door has ended.
  bool Ended() const { return done_; }
  // Waits for the door's end (draining the console meanwhile).
  RunResult Finish();

  void SysopTypes(const std::string& keys) { terminal_.Type(keys); }
  void CallerTypes(const std::string& bytes);
  // The caller's end of the line goes down.
  void CallerHangsUp();
  // The sysop's terminal closes.
  void SysopTerminalCloses() { terminal_.Close(); }

  // Bounded waits for a text on the caller's or the sysop's picture.
  bool CallerSees(const std::string& text, int timeout_ms = 5000);
  bool SysopSees(const std::string& text, int timeout_ms = 5000);
  // The pictures as they are now.
  std::unique_ptr<VtermView> CallerView();
  std::unique_ptr<VtermView> SysopView();
  std::string Received();
  // Lets both sides' bytes settle.
  void Settle(int ms) { terminal_.Drain(ms); }

 private:
  template <typename View>
  bool Sees(View view, const std::string& text, int timeout_ms);

  TestBoard* board_;
  PtyTerminal terminal_;
  int door_end_ = -1;
  int caller_end_ = -1;
  std::thread door_;
  std::thread reader_;
  std::atomic<bool> done_{false};
  RunResult result_;
  std::mutex received_mutex_;
  std::string received_;
};

// Row `row` of a view (CP437), without trailing blanks.
std::string ViewRow(const VtermView& view, int row);
// First row of a view that contains `text`, 0 when none does.
int ViewFindRow(const VtermView& view, const std::string& text);

}  // namespace orv::test
