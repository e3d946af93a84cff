// Who is running the door now, and messages between its nodes, through the
// store's file (or database), so they cross boards when it is shared.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

namespace store_db {
class Connection;
}

struct NodeHere {
  std::string board;  // the board's name
  int node = 0;
  std::string name;   // the caller's name (caller text)
  bool self = false;  // this door's own node
};

struct NodeMessage {
  std::string board;  // the sender's
  int node = 0;
  std::string name;
  std::string text;  // caller text: write it with PrintText
};

namespace nodes {

// A message is cut to this many bytes; no more than kMostWaiting of one
// sender wait for one node (the rest are refused).
inline constexpr size_t kMostBytes = 240;
inline constexpr int kMostWaiting = 20;
// A node not seen for this long (a door killed, a machine gone) is not here.
inline constexpr int kGoneSeconds = 30;

// This node joins the door's nodes in the store at `file` (a session's first
// call does it; later calls change nothing). Throws StoreError.
void Join(const std::string& file, const std::string& board, int node, const std::string& name);
bool Joined();
// Leaves: not listed, its waiting messages dropped. Idempotent.
void Leave();

std::vector<NodeHere> Here();
// False when the node is not here or has kMostWaiting of ours waiting.
bool Send(const std::string& board, int node, std::string_view text);
// To every other node here; answers how many took it.
int Broadcast(std::string_view text);
// The door takes the messages itself; without it they are written above
// the caller's prompt at his next key wait.
void OnMessage(std::function<void(const NodeMessage&)> fn);
// The key wait's look: heartbeat, and the messages that came. True when it
// wrote to the caller.
bool Deliver();

}  // namespace nodes
}  // namespace orv
