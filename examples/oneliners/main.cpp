// oneliners: the one-liners wall. Shows the last ten lines, asks the caller
// for one of up to 60 characters and adds it with the caller's name. The wall
// is in the door's store, a line a record: nodes adding at once lose nothing.
#include <orvane/door.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kKept = 500;  // lines the wall keeps
constexpr size_t kShown = 10;

// "line:<number>" keys in the wall's order, numbered by "next".
std::string LineKey(long long number) {
  return fmt::format("line:{:012}", number);
}

// The wall the earlier version kept in ONELINER.TXT, taken in once: when the
// store has no wall yet. The file is left as it was.
void TakeInOldWall(orv::Store& wall, const std::string& file) {
  wall.Transaction([&](orv::StoreRecords& r) {
    if (r.Get("next")) return;
    std::vector<std::string> lines;
    std::ifstream old(file, std::ios::binary);
    for (std::string line; std::getline(old, line);) lines.push_back(line);
    const size_t from = lines.size() > kKept ? lines.size() - kKept : 0;
    long long next = 0;
    for (size_t i = from; i < lines.size(); ++i) r.PutText(LineKey(next++), lines[i]);
    r.PutFields("next", "{}", next);
  });
}

// One transaction: the line added and the oldest beyond kKept dropped.
void Add(orv::Store& wall, const std::string& line) {
  wall.Transaction([&](orv::StoreRecords& r) {
    const long long next = std::stoll(r.GetText("next").value_or("0"));
    r.PutText(LineKey(next), line);
    r.Remove(LineKey(next - static_cast<long long>(kKept)));
    r.PutFields("next", "{}", next + 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  orv::Store wall = door.OpenStore("oneliners");
  return door.Run([&] {
    TakeInOldWall(wall, door.Directory() + "/ONELINER.TXT");
    door.Print("@CLS@@X0FThe one-liners wall@X07\r\n\r\n");
    const std::vector<std::string> keys = wall.Keys("line:");
    for (size_t i = keys.size() > kShown ? keys.size() - kShown : 0; i < keys.size(); ++i) {
      if (const auto line = wall.GetText(keys[i])) door.Print("@X0B{}@X07\r\n", *line);
    }
    door.Print("\r\n@X0EYour line, {}:@X07 ", door.Caller().name);
    const std::string text = door.InputLine(60);
    if (!text.empty()) Add(wall, door.Caller().name + ": " + text);
  });
}
