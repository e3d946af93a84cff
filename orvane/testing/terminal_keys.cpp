/*
 * Turns keys into the escape sequences a terminal sends for them. The caller's side and the
 * sysop's console share one table, so a changed sequence changes both.
 */
#include "orvane/testing/terminal_keys.h"

namespace orv::testing {

std::string CallerKeyBytes(Key key) {
  switch (key) {
    // Char names no particular key and so has no bytes; the character itself has to be sent as
    // text.
    case Key::Char:
      return {};
    case Key::Up:
      return "\x1b[A";
    case Key::Down:
      return "\x1b[B";
    case Key::Right:
      return "\x1b[C";
    case Key::Left:
      return "\x1b[D";
    case Key::Home:
      return "\x1b[H";
    case Key::End:
      return "\x1b[F";
    case Key::PgUp:
      return "\x1b[5~";
    case Key::PgDn:
      return "\x1b[6~";
    case Key::Ins:
      return "\x1b[2~";
    case Key::Del:
      return "\x1b[3~";
    // F1 to F4 use the ESC O form, F5 and up a number and a tilde. The numbers have gaps: F5 is 15
    // but F6 is 17, F10 is 21 but F11 is 23.
    case Key::F1:
      return "\x1bOP";
    case Key::F2:
      return "\x1bOQ";
    case Key::F3:
      return "\x1bOR";
    case Key::F4:
      return "\x1bOS";
    case Key::F5:
      return "\x1b[15~";
    case Key::F6:
      return "\x1b[17~";
    case Key::F7:
      return "\x1b[18~";
    case Key::F8:
      return "\x1b[19~";
    case Key::F9:
      return "\x1b[20~";
    case Key::F10:
      return "\x1b[21~";
    case Key::F11:
      return "\x1b[23~";
    case Key::F12:
      return "\x1b[24~";
  }
  return {};
}

std::string ConsoleAltBytes(char key) {
  return std::string("\x1b") + key;
}

// An xterm sends the same bytes for these as a caller's terminal does.
std::string ConsoleKeyBytes(Key key) {
  return CallerKeyBytes(key);
}

}  // namespace orv::testing
