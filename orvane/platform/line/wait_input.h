// Sleeping until input may be there, so a key wait costs no processor time.
#pragma once

namespace orv {

// Sends what the lines hold first. Returns when fd_a or fd_b is readable (or closed), or after
// `timeout_ms` real milliseconds. A descriptor of -1 is not watched; with neither, it just waits.
void WaitForInput(int fd_a, int fd_b, int timeout_ms);

}  // namespace orv
