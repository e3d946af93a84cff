// Hooks for the tests of the door API. Not installed.
#pragma once

namespace orv::api {
// Forgets a caller byte held back after a sequence.
void ResetKeyReaderForTests();
// Forgets the terminal's last answer and any reply awaited.
void ResetProbeForTests();
}  // namespace orv::api

namespace orv::screen {
// Forgets the messages shown on the screen's last rows (ResetKeyReaderForTests does it).
void ForgetMessageRowsForTests();
}  // namespace orv::screen

namespace orv::print {
// Forgets the prompt line.
void ResetForTests();
}  // namespace orv::print

namespace orv::session_end {
// Forgets the hooks and the last end.
void ResetForTests();
}  // namespace orv::session_end

namespace orv::nodes {
// Forgets this node's place among the door's nodes without leaving (as a
// forked process that is another node must).
void ForgetForTests();
}  // namespace orv::nodes
