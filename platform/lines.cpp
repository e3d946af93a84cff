#include "platform/lines.h"

namespace orv {

void LinesFlushAll() {}

}  // namespace orv
