// Compiled, not run: a door's Print with a format that does not fit its
// arguments is a compile-time error. FORMAT_CASE picks the call; 0 fits.
#include "orvane/door.h"

void Greet(orv::Door& door) {
#if FORMAT_CASE == 1
  door.Print("{:d} minutes\r\n", "ten");  // a number's format for a text
#elif FORMAT_CASE == 2
  door.PrintLn("{} and {}", 1);  // a field with no argument
#elif FORMAT_CASE == 3
  door.Print("{:q}", 1);  // no such format type
#else
  door.Print("{:d} minutes, {}\r\n", 10, "ten");
  door.PrintLn("{:>5}|{:.2f}", "ab", 3.14159);
#endif
}
