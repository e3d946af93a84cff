/*
 * Hands the text on unexpanded as the first piece, after resetting the others.
 */
#include "doorkit/output/expand_codes.h"

namespace orv {

void ExpandCodes(const Text& text, Pieces* pieces, bool) {
  *pieces = Pieces{};
  (*pieces)[0] = text;
}
bool CallerHasAnsi() { return false; }

}  // namespace orv
