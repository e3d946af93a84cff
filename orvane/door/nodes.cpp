#include "orvane/door/nodes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>
#include <utility>

#include "orvane/door/door_close.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/door/store_db.h"
#include "orvane/door/store_error.h"
#include "orvane/door/store_sql.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/util/text.h"

namespace orv::nodes {
namespace {

// How often a key wait looks for messages, and how often a node says it is here.
constexpr int kLookMs = 250;
constexpr int kBeatSeconds = 5;

struct State {
  std::shared_ptr<store_db::Connection> db;
  std::string session;  // this run's own id: a later caller on the node is another
  std::string board;
  int node = 0;
  std::string name;
  std::string host;
  int64_t beat = 0;
  std::chrono::steady_clock::time_point looked{};
  std::function<void(const NodeMessage&)> handler;
};

State& Me() {
  static State state;
  return state;
}

// This machine's seconds: the rhythm of its own heartbeat.
int64_t Now() {
  return static_cast<int64_t>(std::time(nullptr));
}

std::string HostName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

bool ProcessAlive(int64_t pid) {
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string NewSession() {
  std::random_device random;
  const uint64_t id = (static_cast<uint64_t>(random()) << 32) ^ random();
  return Me().host + ":" + std::to_string(getpid()) + ":" + std::to_string(id);
}

// Nodes gone without leaving, and what waits for them.
void DropGone(store_db::Connection& db) {
  const State& me = Me();
  std::vector<std::string> gone;
  {
    store_db::Statement all(db.Handle(), db.File(), store_sql::kAllNodes);
    while (all.Step()) {
      const bool stale = all.Int(3) < db.Now() - kGoneSeconds;
      const bool dead = all.Text(1) == me.host && !ProcessAlive(all.Int(2));
      if ((stale || dead) && all.Text(0) != me.session) gone.push_back(all.Text(0));
    }
  }
  for (const std::string& session : gone) {
    store_db::Statement node(db.Handle(), db.File(), store_sql::kDropNode);
    node.Bind(1, session).Step();
    store_db::Statement waiting(db.Handle(), db.File(), store_sql::kDropWaiting);
    waiting.Bind(1, session).Step();
  }
}

// This node's entry, put back if another node took it for gone while the door
// computed, with the time it was last seen.
void Refresh(store_db::Connection& db) {
  State& me = Me();
  store_db::Statement beat(db.Handle(), db.File(), store_sql::kBeat);
  beat.Bind(1, me.session).Bind(2, me.board).Bind(3, int64_t{me.node}).Bind(4, me.name);
  beat.Bind(5, me.host).Bind(6, int64_t{getpid()}).Bind(7, db.Now()).Step();
  me.beat = Now();
}

void WriteMessage(const NodeMessage& message) {
  screen::WriteMessageLine(message);
  const Text prompt = api::PromptText();
  if (!prompt.Empty()) DoorWrite(prompt + " ");
}

// Caller text is the board's bytes (CP437), one letter a byte.
std::string Cut(std::string_view text) {
  return std::string(text.substr(0, kMostBytes));
}

bool SendTo(const std::string& session, std::string_view text) {
  State& me = Me();
  bool sent = false;
  me.db->Transaction([&] {
    store_db::Statement count(me.db->Handle(), me.db->File(), store_sql::kWaitingFrom);
    count.Bind(1, session).Bind(2, me.session);
    if (count.Step() && count.Int(0) >= kMostWaiting) return;
    store_db::Statement put(me.db->Handle(), me.db->File(), store_sql::kSend);
    put.Bind(1, session).Bind(2, me.session).Bind(3, me.board).Bind(4, int64_t{me.node});
    put.Bind(5, me.name).BindBlob(6, Cut(text)).Step();
    sent = true;
  });
  return sent;
}

struct Found {
  NodeHere node;
  std::string session;
};

std::vector<Found> Listed() {
  State& me = Me();
  std::vector<Found> found;
  me.db->Transaction([&] {
    Refresh(*me.db);
    DropGone(*me.db);
    store_db::Statement all(me.db->Handle(), me.db->File(), store_sql::kListed);
    while (all.Step()) {
      Found one;
      one.session = all.Text(0);
      one.node.board = all.Text(1);
      one.node.node = static_cast<int>(all.Int(2));
      one.node.name = all.Text(3);
      one.node.self = one.session == me.session;
      found.push_back(std::move(one));
    }
  });
  return found;
}

}  // namespace

void Join(const std::string& file, const std::string& board, int node, const std::string& name) {
  State& me = Me();
  if (me.db) return;
  // One lock for both tables on a server.
  auto db = std::make_shared<store_db::Connection>(file, "orv_nodes");
  db->Exec(store_sql::CreateNodes(db->Sql()));
  db->Exec(store_sql::CreateMessages(db->Sql()));
  me.host = HostName();
  const std::string session = NewSession();
  me.session = session;
  me.board = board;
  me.node = node;
  me.name = name;
  db->Transaction([&] {
    DropGone(*db);
    // The node's lock keeps one door on it on this machine: an entry left
    // for it here is an earlier caller's, and so is what waits for it. A
    // board of the same name elsewhere has its own node numbers.
    store_db::Statement earlier(db->Handle(), db->File(), store_sql::kOnNode);
    earlier.Bind(1, board).Bind(2, int64_t{node}).Bind(3, me.host);
    std::vector<std::string> old;
    while (earlier.Step()) old.push_back(earlier.Text(0));
    for (const std::string& s : old) {
      store_db::Statement drop(db->Handle(), db->File(), store_sql::kDropNode);
      drop.Bind(1, s).Step();
      store_db::Statement waiting(db->Handle(), db->File(), store_sql::kDropWaiting);
      waiting.Bind(1, s).Step();
    }
    store_db::Statement join(db->Handle(), db->File(), store_sql::kJoin);
    join.Bind(1, session).Bind(2, board).Bind(3, int64_t{node}).Bind(4, name);
    join.Bind(5, me.host).Bind(6, int64_t{getpid()}).Bind(7, db->Now()).Step();
  });
  me.db = std::move(db);
  me.beat = Now();
  api::SetKeyEventLook(Deliver, kLookMs);
  api::AtDoorClose(&Leave);
}

bool Joined() {
  return Me().db != nullptr;
}

void Leave() {
  State& me = Me();
  if (!me.db) return;
  api::SetKeyEventLook(nullptr, 0);
  try {
    me.db->Transaction([&] {
      store_db::Statement node(me.db->Handle(), me.db->File(), store_sql::kDropNode);
      node.Bind(1, me.session).Step();
      store_db::Statement waiting(me.db->Handle(), me.db->File(), store_sql::kDropWaiting);
      waiting.Bind(1, me.session).Step();
    });
  } catch (const std::exception&) {
    // A store that went away: the heartbeat running out says the node left.
  }
  me = State{};
}

std::vector<NodeHere> Here() {
  std::vector<NodeHere> here;
  if (!Joined()) return here;
  for (Found& one : Listed()) here.push_back(std::move(one.node));
  return here;
}

bool Send(const std::string& board, int node, std::string_view text) {
  if (!Joined()) return false;
  for (const Found& one : Listed()) {
    if (one.node.board == board && one.node.node == node && !one.node.self)
      return SendTo(one.session, text);
  }
  return false;
}

int Broadcast(std::string_view text) {
  if (!Joined()) return 0;
  int took = 0;
  for (const Found& one : Listed()) {
    if (!one.node.self && SendTo(one.session, text)) ++took;
  }
  return took;
}

void OnMessage(std::function<void(const NodeMessage&)> fn) {
  Me().handler = std::move(fn);
}

bool Deliver() {
  State& me = Me();
  if (!me.db) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - me.looked < std::chrono::milliseconds(kLookMs)) return false;
  me.looked = now;
  std::vector<NodeMessage> came;
  // Another node's transaction is not waited for here: the next look tries
  // again. A server gone away leaves the messages waiting there meanwhile.
  try {
    me.db->Transaction(
        [&] {
          if (Now() - me.beat >= kBeatSeconds) Refresh(*me.db);
          store_db::Statement take(me.db->Handle(), me.db->File(), store_sql::kWaitingFor);
          take.Bind(1, me.session);
          while (take.Step()) {
            came.push_back(
                {take.Text(0), static_cast<int>(take.Int(1)), take.Text(2), take.Text(3)});
          }
          if (came.empty()) return;
          store_db::Statement taken(me.db->Handle(), me.db->File(), store_sql::kDropWaiting);
          taken.Bind(1, me.session).Step();
        },
        false);
  } catch (const StoreError&) {
    return false;
  }
  if (came.empty()) return false;
  if (me.handler) {
    for (const NodeMessage& message : came) me.handler(message);
    return false;
  }
  if (const std::optional<bool> redraw = screen::ShowMessagesInWidget(came)) return *redraw;
  for (const NodeMessage& message : came) WriteMessage(message);
  return true;
}

}  // namespace orv::nodes

namespace orv::nodes {

void ForgetForTests() {
  api::SetKeyEventLook(nullptr, 0);
  Me() = State{};
}

}  // namespace orv::nodes
