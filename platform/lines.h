// Serial line backends for the ports: what stands behind ORVANE_COM<n>.
#pragma once

namespace orv {

// Sends every byte still queued on any line; run before the process ends.
void LinesFlushAll();

}  // namespace orv
