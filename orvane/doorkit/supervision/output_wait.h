// What the door keeps doing while its output waits for the caller (a full
// line, XOFF, CTS): the sysop's console, the hot keys that need no key wait,
// and the session's supervision, through the platform's output-wait hook.
#pragma once

namespace orv {

// One pass: draws the console, checks the time and the session (carrier,
// events, blanker, end signals), and acts on the waiting hot keys of
// OutputWaitHotKey.
void SuperviseOutputWait();
// True for the scan codes that act while output waits: those that end the
// session (Alt-H, Alt-X, Alt-L), change the time (PgUp, PgDn) or the status
// display (F10, Alt-I, Alt-1 to Alt-0). The rest (chats, the file prompt,
// macros) read keys or write at length, and wait for the door's next key read.
bool OutputWaitHotKey(int scan_code);
// Installs SuperviseOutputWait as the platform's hook; the end of a session
// removes it again.
void InstallOutputWaitSupervision();

}  // namespace orv
