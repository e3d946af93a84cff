// The keys of a caller's terminal: what follows an ESC, byte by byte.
#pragma once

#include <cstddef>
#include <string_view>

#include "orvane/door/key.h"

namespace orv::api {

// A sequence longer than this is no key: it is dropped, however it goes on.
constexpr size_t kMostSequence = 16;

enum class SequenceState : uint8_t {
  NotSequence,  // the first byte starts none: the ESC was a key of its own
  Incomplete,   // more bytes are needed
  Complete,     // `code` is the key
  Unknown,      // a sequence, but no key: dropped
  Broken,       // the last byte cannot be part of a sequence: dropped, that byte kept
};

struct SequenceStep {
  SequenceState state = SequenceState::Incomplete;
  Key::Code code = Key::Code::Char;
};

// `after_esc`: the bytes that came after the ESC so far.
SequenceStep ReadSequence(std::string_view after_esc);

}  // namespace orv::api
