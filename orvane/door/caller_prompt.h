// The press-a-key prompt of the door API: the kit's own for a caller with
// ANSI; for one without, the same prompt erased by carriage returns and
// blanks, which every terminal takes (the kit's erase moves the cursor by an
// ANSI sequence).
#pragma once

namespace orv::print {

void PressKeyPrompt();

}  // namespace orv::print
