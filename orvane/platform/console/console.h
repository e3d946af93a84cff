// The local console: draws the text screen model in the sysop's terminal and
// reads the sysop's keys as the PC keyboard gives them (an ordinary key as its
// character; an extended key as 0, then its BIOS scan code).
//
// ORVANE_CONSOLE: "tty" (the controlling terminal), "none", or a terminal
// device path; unset means "tty" when the process has one. Headless otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvane/util/text.h"

namespace orv {

// Opens the console per the settings and sets the model's rows at start
// (ORVANE_SCREEN_ROWS, else 50 when the terminal has 50 rows, else 25).
void ConsoleStart();
// True when a terminal is drawn.
bool ConsoleDrawn();
// True when ORVANE_CONSOLE names the console (tty, none or a device), not
// left to the default.
bool ConsoleNamed();
// True when the drawn terminal is the device behind descriptor `fd`, or
// behind the terminal at `path`.
bool ConsoleTerminalIs(int fd);
bool ConsoleTerminalIsPath(const std::string& path);
// Gives the terminal back untouched, before anything was drawn on it where
// it can be: the session goes on headless, messages to standard error.
void ConsoleGiveUp();
// The start found the console is not the caller's line: the first picture,
// held while the terminal might be the caller's, is drawn. Until then
// nothing is, and a start that fails first leaves the terminal untouched.
void ConsoleConfirm();
// True once the drawn terminal went away (hung up, closed, end of file): no
// sysop is left at the keyboard.
bool ConsoleLost();
// Brings the terminal up to date from the model when due (at most every few
// tens of milliseconds); never waits for the terminal.
void ConsoleRefresh();
// Brings the terminal up to date now (the door is about to wait).
void ConsoleFlush();
// Key test: true when a local key is waiting; the key is not taken.
bool ConsoleKeyPressed();
// The key byte `index` places from the front of what is waiting (after
// reading the terminal), -1 when fewer are waiting; nothing is taken.
int ConsolePeekKey(size_t index);
// Takes the next key byte; waits when none is waiting.
uint8_t ConsoleReadKey();
// The descriptor to poll for local keys, -1 when there is none.
int ConsolePollFd();
// Real milliseconds a wait may sleep before the console has something to do
// that no new byte would announce (a lone ESC to settle, queued keys, output
// the terminal has not taken): -1 when there is nothing.
int ConsoleWaitMs();
// Reads the terminal's pending bytes into the key queue without waiting.
void ConsolePump();
// Restores the terminal (settings, cursor below the final screen) and writes
// the ORVANE_SCREEN_DUMP file. Safe to call more than once.
void ConsoleStop();
// Writes a line to standard error when no console is drawn, so messages meant
// for the local screen reach the board's logs.
void ConsoleEcho(const Text& line);
// A line for the sysop on the local screen, also on standard error when no
// console is drawn (fatal messages, the closing screen, run-time errors).
void LocalMessageLine(const Text& line);
// A line for the sysop's logs on standard error (a file that was missing or
// short, a setting to make). While the console is drawn on the terminal that
// standard error goes to, it waits until the terminal is handed back.
void SysopNote(std::string_view line);
// Hands the terminal back as it was, then dies of `sig` as without a handler;
// async-signal-safe, for a signal handler.
void ConsoleDieOfSignal(int sig);
// Rings the terminal bell (the local tone).
void ConsoleBell();
// Writes the screen dump file of the model now.
void WriteScreenDump(const char* path);

}  // namespace orv
