/*
 * Takes local drawing and cursor requests and does nothing with them.
 */
#include "doorkit/output/local_codes.h"

namespace orv {

void LocalWriteCodes(const Text&) {}
void BlankStatusRows() {}
void CursorBack(int) {}
void CursorTo(int, int) {}

}  // namespace orv
