/*
 * Both functions have empty bodies, so calling them has no effect.
 */
#include "doorkit/supervision/log.h"

namespace orv {

void WriteLog(const Text&) {}
void LockOutCaller() {}

}  // namespace orv
