// A door that misbehaves on purpose, for the test kit's own tests: no kit, the
// caller's line on descriptor 3 as a DOOR32.SYS hands it over. The last
// argument picks the fault:
//   exit       says "bye" and exits at once with code 3
//   hang       says "READY", then never ends (SIGTERM ignored)
//   noread     asks for a name, then never reads
//   flood      writes without end
//   after-end  says "READY", waits for the hang-up, writes on, then exits 0
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr int kLine = 3;

void Say(const char* text) {
  if (write(kLine, text, std::strlen(text)) < 0) return;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[argc - 1] : "";
  signal(SIGPIPE, SIG_IGN);
  if (mode == "exit") {
    Say("bye\r\n");
    return 3;
  }
  if (mode == "hang") {
    signal(SIGTERM, SIG_IGN);
    Say("READY\r\n");
    for (;;) pause();
  }
  if (mode == "noread") {
    Say("Your name: ");
    for (;;) pause();
  }
  if (mode == "flood") {
    const std::string line(1024, 'x');
    for (;;) Say(line.c_str());
  }
  if (mode == "after-end") {
    Say("READY\r\n");
    char buf[256];
    while (read(kLine, buf, sizeof buf) > 0) {
    }
    for (int i = 0; i < 1000; ++i) Say("still here\r\n");
    return 0;
  }
  return 2;
}
