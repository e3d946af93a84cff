// teleconf: a chat room for the callers on every node running the door.
// What one types reaches the others at their prompt (their half-typed line
// is drawn again under it); "/w" lists who is here, "/q" leaves. The room's
// last lines are kept in the door's store for whoever joins next.
#include <orvane/door.h>

#include <string>

namespace {

constexpr int kKept = 10;  // lines a caller who joins sees

// The room's last lines: "line:<number>" keys, numbered by "next".
void Keep(orv::Store& room, const std::string& line) {
  room.Transaction([&](orv::StoreRecords& r) {
    const long long next = std::stoll(r.GetText("next").value_or("0"));
    r.PutFields(fmt::format("line:{:010}", next), "{}", line);
    r.Remove(fmt::format("line:{:010}", next - kKept));
    r.PutFields("next", "{}", next + 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  orv::Door door(argc, argv, {"teleconf", ""});
  orv::Store room = door.OpenStore("teleconf");
  return door.Run([&] {
    const std::string me = door.Caller().name;
    door.Print("@CLS@@X0FTeleconference@X07 - /w who is here, /q to leave\r\n\r\n");
    for (const std::string& key : room.Keys("line:")) {
      if (const auto line = room.GetText(key)) door.Print("@X08{}@X07\r\n", *line);
    }
    for (const orv::NodeHere& node : door.Nodes()) {
      if (!node.self) door.Print("@X0A{} is here (node {})@X07\r\n", node.name, node.node);
    }
    door.Broadcast("* joins the room *");
    door.OnEnd([&] { door.Broadcast("* has left (call ended) *"); });
    for (;;) {
      // The prompt is what the line shows when InputLine starts: a message
      // above it draws it again.
      door.Print("@X0E> ");
      const std::string line = door.InputLine(70);
      door.Print("@X07");
      if (line == "/q") break;
      if (line == "/w") {
        for (const orv::NodeHere& node : door.Nodes()) {
          const std::string board = node.board == door.Board().name ? "" : " on " + node.board;
          door.Print("  node {}: {}{}{}\r\n", node.node, node.name, board,
                     node.self ? " (you)" : "");
        }
        continue;
      }
      if (line.empty()) continue;
      door.Broadcast(line);
      Keep(room, me + ": " + line);
    }
    door.Broadcast("* has left the room *");
  });
}
