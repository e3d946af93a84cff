#include "doorkit/output/ansi_emulator.h"

namespace orv {

AnsiState& Ansi() {
  static AnsiState state;
  return state;
}
void ResetAnsiState() { Ansi() = AnsiState{}; }
void LocalAnsiPut(char) {}
void LocalPutChar(char) {}
void LocalPutText(const Text&) {}
int16_t ReadAnsiParameter() { return -1; }
void LocalTab() {}
void LocalBackspace() {}

}  // namespace orv
