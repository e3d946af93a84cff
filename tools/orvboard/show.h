// "orvboard show": a text or display file as a caller receives it.
#pragma once

// show FILE [--node N] [--mode ANS|ASC] [--screen]; returns the exit code
// (0 shown, 1 a file that cannot be read, 2 wrong usage).
int ShowCommand(int argc, char** argv);
