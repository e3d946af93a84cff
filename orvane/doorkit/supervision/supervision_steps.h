// The steps of one supervision pass, apart so each can be driven alone.
#pragma once

namespace orv {

// Lost carrier on a remote line ends the session.
void CheckCarrier();
// Once a minute: runs the event that is due; a forced logoff ends the session.
void CheckEventMinute();
// Switches the local screen off when the sysop has been idle too long.
void CheckScreenBlanker();
// Status page 16, then the border and lock-light flashing; a waiting local key
// makes the current pass the last. Ends with border 0 and all lights off.
void IncomingCallAlert();

}  // namespace orv
