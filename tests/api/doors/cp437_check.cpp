// Compiled, not run: a door's UTF-8 text in the _cp437 literal converts when
// the door is compiled, and a letter CP437 lacks stops the compile.
// CP437_CASE picks the text; 0 converts.
#include "orvane/door.h"

using namespace orv::literals;

void Draw(orv::Door& door) {
#if CP437_CASE == 1
  door.Print("{} €\r\n"_cp437, 5);  // no euro sign in CP437
#elif CP437_CASE == 2
  door.PrintRaw("☺"_cp437);  // the PC's picture for byte 1, a control on a line
#elif CP437_CASE == 3
  door.Print("\xDA\xC4"_cp437);  // CP437 bytes, not UTF-8
#else
  door.Print("┌─┐ {} é\r\n"_cp437, "Ada");
  door.PrintRaw("└─┘"_cp437);
  static_assert(std::string_view("┌─┐ é"_cp437) == "\xDA\xC4\xBF \x82");
#endif
}
