/*
 * Describes the node record through one field list, expanded once into accessors and once into a
 * field table, and declares the function that fills and writes it.
 */
#pragma once

#include <cstdint>

#include "orvane/util/record.h"

namespace orv {

// Offsets leave no gaps: Activity at 72 with 21 bytes ends where SecondsLeft starts, 93, and the
// byte at 105 completes the 106.
#define ORV_NODE_STATUS_FIELDS(X)        \
  X(UserName, TextField, 0, 31)          \
  X(UserLocation, TextField, 31, 31)     \
  X(NodeRecordValueB, Int32Field, 62)    \
  X(BaudRate, Int32Field, 66)            \
  X(Who1Flag, ByteField, 70)             \
  X(Status, ByteField, 71)               \
  X(Activity, TextField, 72, 21)         \
  X(SecondsLeft, Int32Field, 93)         \
  X(NodeRecordValueA, Int32Field, 97)    \
  X(ConferenceNumber, Int32Field, 101)   \
  X(NodeRecordByte, ByteField, 105)

class NodeStatusRecord : public RecordBytes<106> {
 public:
  ORV_NODE_STATUS_FIELDS(ORV_FIELD_ACCESSORS)
  static constexpr FieldInfo kFieldTable[] = {ORV_NODE_STATUS_FIELDS(ORV_FIELD_INFO)};
};

// Rewrites NODE.<node> with the status and activity; errors are ignored.
void WriteNodeStatus(uint8_t status, const Text& activity);

}  // namespace orv
