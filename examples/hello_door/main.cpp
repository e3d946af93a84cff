// hello_door: the smallest door on the ORVANE door kit. It greets the caller
// by name, shows the board's HELLO display file when there is one, waits for
// a key and ends. Run it as a board runs any door: `hello_door NODE`.
#include <orvane/door.h>

int main(int argc, char** argv) {
  orv::Door door(argc, argv);  // the kit's start: node, records, line, screen
  return door.Run([&] {
    // Codes are for the door's own text; the caller's name goes out as text.
    door.PrintLn("@X0EHello, @X0F{}@X0E, welcome to the door!@X07", door.Caller().name);
    door.Print("You have {} minutes left.\r\n", door.MinutesLeft());
    door.ShowFile("HELLO");  // HELLO.ORV, .ANS or .ASC of the caller's language
    door.PressAnyKey();
  });
}
