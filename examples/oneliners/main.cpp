// oneliners: the one-liners wall. Shows the last ten lines of ONELINER.TXT,
// asks the caller for one of up to 60 characters and adds it with the
// caller's name. Two nodes may run it at once: reads and appends hold a lock.
#include <fcntl.h>
#include <orvane/door.h>
#include <sys/file.h>
#include <unistd.h>

#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>

struct Wall {  // the file, locked while it is read or added to
  int fd = open("ONELINER.TXT", O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ~Wall() { close(fd); }
  std::deque<std::string> Last(size_t n) const {
    std::string all, line;
    char buf[4096];
    flock(fd, LOCK_SH);
    for (ssize_t got; (got = pread(fd, buf, sizeof buf, all.size())) > 0;) all.append(buf, got);
    flock(fd, LOCK_UN);
    std::deque<std::string> lines;
    for (std::istringstream in(all); std::getline(in, line);) {
      lines.push_back(line);
      if (lines.size() > n) lines.pop_front();
    }
    return lines;
  }
  void Add(const std::string& line) const {  // one write: never half a line
    flock(fd, LOCK_EX);
    const off_t before = lseek(fd, 0, SEEK_END);
    const bool whole = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // A short write (a full disk) leaves a torn line the next one would join:
    // cut back while the lock still keeps the other nodes out.
    const bool kept = whole || (before >= 0 && ftruncate(fd, before) == 0);
    flock(fd, LOCK_UN);
    if (!whole)
      throw std::runtime_error(kept ? "ONELINER.TXT: the line could not be written"
                                    : "ONELINER.TXT: a torn line could not be cut off");
  }
};

int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  return door.Run([&] {
    Wall wall;
    if (wall.fd < 0) throw std::runtime_error("ONELINER.TXT cannot be opened");
    door.Print("@CLS@@X0FThe one-liners wall@X07\r\n\r\n");
    for (const std::string& line : wall.Last(10)) door.Print("@X0B{}@X07\r\n", line);
    door.Print("\r\n@X0EYour line, {}:@X07 ", door.Caller().name);
    const std::string text = door.InputLine(60);
    if (!text.empty()) wall.Add(door.Caller().name + ": " + text + "\n");
  });
}
