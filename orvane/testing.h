// The door test kit: a door run as a board runs it, a scripted caller, the
// caller's screen, every end on demand. Link OrvaneDoorKit::testing (CMake)
// or orvane-doorkit-testing (pkg-config); docs/testing-doors.md shows it.
//
//   orv::testing::DoorRun door("./hello_door", {.caller = {.name = "Ada"}});
//   door.WaitFor("Hello, Ada");
//   door.Type(" ");
//   assert(door.WaitForExit().code == 0);
#pragma once

#include "orvane/testing/caller.h"
#include "orvane/testing/door_run.h"
#include "orvane/testing/failure.h"
#include "orvane/testing/screen.h"
#include "orvane/testing/telnet_client.h"
#include "orvane/testing/terminal_keys.h"
