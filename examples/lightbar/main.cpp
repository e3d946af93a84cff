// lightbar: a small message wall on the door's toolbox. A lightbar menu to
// read the wall, write a message or quit; a popup to pick a message, shown in
// a window; the subject in a field and the text in the editor. WALL.TXT has
// a message a line (name, subject, text lines, apart by tabs); two nodes may
// run it at once: reads and additions hold a lock, a message is one write.
#include <fcntl.h>
#include <orvane/door.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Message = std::vector<std::string>;  // the name, the subject, the text's lines

struct Wall {  // the file, locked while it is read or added to
  int fd = open("WALL.TXT", O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ~Wall() { close(fd); }
  std::vector<Message> Read() const {
    std::string all, line, field;
    char buf[4096];
    flock(fd, LOCK_SH);
    for (ssize_t got; (got = pread(fd, buf, sizeof buf, all.size())) > 0;) all.append(buf, got);
    flock(fd, LOCK_UN);
    std::vector<Message> wall;
    for (std::istringstream in(all); std::getline(in, line);) {
      Message m;
      for (std::istringstream fields(line); std::getline(fields, field, '\t');) m.push_back(field);
      if (m.size() >= 2) wall.push_back(m);
    }
    return wall;
  }
  void Add(const Message& m) const {  // one write: never half a message
    std::string line;
    for (std::string field : m) {
      for (char& c : field) c = static_cast<unsigned char>(c) < 32 ? '?' : c;  // no tab, no line end
      line += (line.empty() ? "" : "\t") + field;
    }
    line += "\n";
    flock(fd, LOCK_EX);
    const off_t before = lseek(fd, 0, SEEK_END);
    const bool whole = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // A short write (a full disk) leaves a torn message the next one would
    // join: cut back while the lock still keeps the other nodes out.
    const bool kept = whole || (before >= 0 && ftruncate(fd, before) == 0);
    flock(fd, LOCK_UN);
    if (!whole)
      throw std::runtime_error(kept ? "WALL.TXT: the message could not be written"
                                    : "WALL.TXT: a torn message could not be cut off");
  }
};

const orv::Rect kPage{4, 4, 74, 19};  // the window a message is read or written in

void DrawWall(orv::Door& door, size_t messages) {
  door.Clear();
  if (door.Caller().ansi) {  // a title bar; plain lines without ANSI
    door.Colour(orv::colour::Yellow, orv::colour::Blue);
    door.DrawBox({1, 1, 80, 3}, orv::BoxStyle::Double);
    door.Fill({2, 2, 78, 1});
    door.MoveTo(3, 2);
  }
  door.Print("The message wall: {} messages", messages);
  door.Colour(orv::colour::LightGrey, orv::colour::Black);
  if (!door.MoveTo(1, 6)) door.Print("\r\n\r\n");
}

void ReadMessage(orv::Door& door, const std::vector<Message>& wall) {
  std::vector<orv::MenuItem> items;
  for (const Message& m : wall) items.push_back({m[1] + " (" + m[0] + ")"});
  const auto pick = door.PopupMenu(items, {.start = items.size() - 1, .title = "Pick a message"});
  if (!pick) return;
  const Message& m = wall[*pick];
  orv::Window w = door.OpenWindow(kPage, m[1]);
  const orv::Rect in = w.IsOpen() ? w.Inside() : orv::Rect{1, 1, 78, 22};
  if (!w.IsOpen()) door.PrintLn("{}", m[1]);
  door.MoveTo(in.column, in.row);
  door.Print("@X1EFrom {}@X17\r\n", m[0]);
  for (size_t i = 2; i < m.size() && static_cast<int>(i) < in.height; ++i) {
    door.MoveTo(in.column, in.row + static_cast<int>(i) - 1);
    door.Print("{}\r\n", m[i]);
  }
  door.MoveTo(in.column, in.Bottom());
  door.Print("@X1FPress a key@X17");
  door.GetKey();
}

void WriteMessage(orv::Door& door, const Wall& wall) {
  orv::Window w = door.OpenWindow(kPage, "Write a message");
  const orv::Rect in = w.IsOpen() ? w.Inside() : orv::Rect{};
  if (!w.IsOpen()) door.PrintLn();
  door.MoveTo(in.column, in.row);
  door.Print("@X1FSubject:@X17 ");
  const auto subject = door.EditLine("", 40);
  if (!subject || subject->empty()) return;
  orv::EditTextOptions text{.max_lines = 30};
  if (w.IsOpen()) text.area = {in.column, in.row + 2, in.width, in.height - 2};
  auto lines = door.EditText({}, text);
  if (!lines || lines->empty()) return;
  lines->insert(lines->begin(), {door.Caller().name, *subject});
  wall.Add(*lines);
}

int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  return door.Run([&] {
    Wall wall;
    if (wall.fd < 0) throw std::runtime_error("WALL.TXT cannot be opened");
    const std::vector<orv::MenuItem> menu = {
        {"Read the wall", 'r'}, {"Write a message", 'w'}, {"Quit", 'q'}};
    for (size_t last = 0;;) {
      const std::vector<Message> messages = wall.Read();
      DrawWall(door, messages.size());
      const auto chosen = door.LightbarMenu(menu, {.area = {30, 8, 0, 0}, .start = last});
      if (!chosen || *chosen == 2) break;
      last = *chosen;
      if (*chosen == 0 && !messages.empty()) ReadMessage(door, messages);
      if (*chosen == 1) WriteMessage(door, wall);
    }
    door.Clear();
    door.PrintLn("Bye, {}.", door.Caller().name);
  });
}
