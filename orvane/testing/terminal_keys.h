// The bytes a terminal sends for a key: the caller's ANSI terminal for each
// key the kit decodes, and the sysop's terminal for the console's keys.
#pragma once

#include <string>

#include "orvane/door/key.h"

namespace orv::testing {

using Key = orv::Key::Code;

// ESC [ A for Up, ESC O P for F1, ESC [ 5 ~ for PgUp, ...; empty for Char.
std::string CallerKeyBytes(Key key);

// The sysop's keys on the console: Alt with a letter or digit (ESC and the
// key), and the named keys as an xterm sends them.
std::string ConsoleAltBytes(char key);
std::string ConsoleKeyBytes(Key key);

}  // namespace orv::testing
