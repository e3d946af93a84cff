/*
 * Runs the door under test while the test plays both of its users. Start puts the blocking board
 * run on one thread and a reader of the caller's socket on another; the test's own thread services
 * the sysop's terminal by draining it during its waits. Received bytes pile up under a mutex, and
 * each picture comes from replaying the whole history into a fresh emulator. The done_ flag stops
 * the reader and the waits once the door has ended, and Finish joins both threads before handing
 * out the result.
 */
#include "tests/e2e_chat/chat_session.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace orv::test {

ChatSession::ChatSession(TestBoard* board) : board_(board) {
  int line[2];
  // When this fails door_end_ stays -1, which makes Ok() false. The pair is close-on-exec, so the
  // door's end has to be named in the Run call.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) return;
  door_end_ = line[1];
  caller_end_ = line[0];
  board_->config.SetBaudRate(38400);
  board_->config.SetCommType(1);
  board_->config.SetPortNumber(1);
  board_->drop.SetLocalSession(false);
}

ChatSession::~ChatSession() {
  // A failed ASSERT leaves a test before its own Finish, and destroying a joinable std::thread
  // would terminate the whole test program.
  if (door_.joinable()) Finish();
  if (caller_end_ >= 0) close(caller_end_);
  if (door_end_ >= 0) close(door_end_);
}

void ChatSession::Start(const std::map<std::string, std::string>& env) {
  reader_ = std::thread([this] {
    char buffer[4096];
    while (!done_) {
      pollfd p{caller_end_, POLLIN, 0};
      // The 20 ms limit lets a silent line still notice done_.
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(caller_end_, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(received_mutex_);
      received_.append(buffer, static_cast<size_t>(n));
    }
  });
  door_ = std::thread([this, env] {
    std::map<std::string, std::string> all = env;
    all["ORVANE_CONSOLE"] = terminal_.SlavePath();
    all["ORVANE_COM1"] = "fd:" + std::to_string(door_end_);
    result_ = board_->Run({"1"}, all, "", {door_end_});
    done_ = true;
  });
}

RunResult ChatSession::Finish() {
  while (!done_) terminal_.Drain(20);
  door_.join();
  reader_.join();
  terminal_.Drain(0);
  return result_;
}

void ChatSession::CallerTypes(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(caller_end_, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void ChatSession::CallerHangsUp() {
  // Unlike close, shutdown keeps the descriptor number valid for the reader thread, which may be
  // polling it; the destructor closes it.
  shutdown(caller_end_, SHUT_RDWR);
}

std::string ChatSession::Received() {
  std::lock_guard<std::mutex> lock(received_mutex_);
  return received_;
}

std::unique_ptr<VtermView> ChatSession::CallerView() {
  auto view = std::make_unique<VtermView>(kRows, kColumns);
  view->Feed(Received());
  return view;
}

std::unique_ptr<VtermView> ChatSession::SysopView() {
  terminal_.Drain(0);
  auto view = std::make_unique<VtermView>(kRows, kColumns);
  view->Feed(terminal_.Drawn());
  return view;
}

template <typename View>
bool ChatSession::Sees(View view, const std::string& text, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Looking comes before the deadline check, so text already on screen is found even after the
    // door has ended.
    if (ViewFindRow(*view(), text) != 0) return true;
    if (std::chrono::steady_clock::now() >= end || done_) return false;
    terminal_.Drain(20);
  }
}

bool ChatSession::CallerSees(const std::string& text, int timeout_ms) {
  return Sees([this] { return CallerView(); }, text, timeout_ms);
}

bool ChatSession::SysopSees(const std::string& text, int timeout_ms) {
  return Sees([this] { return SysopView(); }, text, timeout_ms);
}

std::string ViewRow(const VtermView& view, int row) {
  std::string text = view.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int ViewFindRow(const VtermView& view, const std::string& text) {
  for (int row = 1; row <= ChatSession::kRows; ++row) {
    if (view.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

}  // namespace orv::test
