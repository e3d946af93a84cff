// Door's store and node calls over orvane/door/store.h and nodes.h.
#include "orvane/door.h"

namespace orv {
namespace {

// A store that cannot be used: outside Run no session starts on it.
[[noreturn]] void Refuse(const StoreError& error) {
  if (session_end::InRun()) throw error;
  session_end::EndOnDoorError(error.what());
}

}  // namespace

Store Door::OpenStore(std::string_view name) {
  try {
    return Store::Open(Store::DefaultFile(Directory()), name);
  } catch (const StoreError& error) {
    Refuse(error);
  }
}

void Door::JoinNodes() {
  if (nodes::Joined()) return;
  const orv::Caller caller = Caller();
  try {
    nodes::Join(Store::DefaultFile(Directory()), Board().name, caller.node, caller.name);
  } catch (const StoreError& error) {
    Refuse(error);
  }
}

std::vector<NodeHere> Door::Nodes() {
  JoinNodes();
  return nodes::Here();
}

bool Door::Send(int node, std::string_view text) {
  JoinNodes();
  return nodes::Send(Board().name, node, text);
}

bool Door::Send(const NodeHere& node, std::string_view text) {
  JoinNodes();
  return nodes::Send(node.board, node.node, text);
}

int Door::Broadcast(std::string_view text) {
  JoinNodes();
  return nodes::Broadcast(text);
}

void Door::OnMessage(std::function<void(const NodeMessage&)> fn) {
  JoinNodes();
  nodes::OnMessage(std::move(fn));
}

}  // namespace orv
