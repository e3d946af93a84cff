// The sysop's pseudo-terminal of the console tests, built into this program
// too: one implementation for every end-to-end test that types at the console.
#include "tests/e2e_console/pty_terminal.cpp"  // NOLINT(bugprone-suspicious-include)
