/*
 * Fixed answers: no session, no time check, an empty language directory.
 */
#include "doorkit/supervision/supervision.h"

namespace orv {

bool CheckSession() { return false; }
void CheckTimeLeft() {}
Text LanguageDirectory() { return {}; }

}  // namespace orv
