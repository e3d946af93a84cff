// A door for the test kit's own tests: names each key it reads ("Key: Up",
// "Key: Char a"), "Minutes left: N" for '?', and ends at 'q'.
#include "orvane/door.h"

int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  return door.Run([&] {
    door.Print("Keys, please.\r\n");
    for (;;) {
      const orv::Key key = door.GetKey();
      if (key.IsChar() && key.ch == 'q') return;
      if (key.IsChar() && key.ch == '?') {
        door.Print("Minutes left: {}\r\n", door.MinutesLeft());
      } else if (key.IsChar()) {
        door.Print("Key: Char {}\r\n", std::string(1, key.ch));
      } else {
        door.Print("Key: {}\r\n", orv::KeyName(key.code));
      }
    }
  });
}
