/*
 * Answers line calls without touching a port: sends are dropped, no input, carrier or ring is
 * reported, and the poll descriptor is -1.
 */
#include "doorkit/comm/com.h"

namespace orv {

void ComOpen() {}
void ComClose() {}
void ComSend(const Text&) {}
void ComSendLn(const Text&) {}
bool ComCharReady() { return false; }
char ComReadChar() { return 0; }
bool ComCarrier() { return false; }
bool ComRinging() { return false; }
void ComPurgeInput() {}
void ComHangup() {}
int ComPollFd() { return -1; }

}  // namespace orv
