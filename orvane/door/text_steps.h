// A door's text cut where its codes act: each action code (a cursor move, a
// delay, a prompt, the hang-up) is a step of its own, so it acts in its turn,
// after the text before it is written and before the text after it.
#pragma once

#include <string_view>
#include <vector>

namespace orv::print {

struct TextStep {
  enum class Kind {
    kText,    // codes without actions: colours, values, plain characters
    kClear,   // the clear-screen code
    kCursor,  // a cursor code: a position, or a move up, down, left or right
    kAction,  // a delay or the hang-up
    kPrompt,  // the press-a-key prompt: Ctrl-A or the pause code
  };
  Kind kind = Kind::kText;
  std::string_view text;
  bool operator==(const TextStep&) const = default;
};

// The steps of `text` in order; joined, they give the text back. A code is
// read where the expansion reads it (an "@" inside another code, or after a
// code's closing "@" is taken, starts nothing), with a width suffix after it.
std::vector<TextStep> DoorTextSteps(std::string_view text);

}  // namespace orv::print
