/*
 * Takes a node's status and text and writes nothing.
 */
#include "doorkit/files/node_status.h"

namespace orv {

void WriteNodeStatus(uint8_t, const Text&) {}

}  // namespace orv
