// A door's test with no test framework: the door test kit from a plain main,
// built against an install through pkg-config. `plain_main_door_check DOOR`
// greets and ends; with a second argument it waits for that text, which
// never comes, and reports the failure.
#include <orvane/testing.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  try {
    orv::testing::DoorRun door(argv[1], {.caller = {.name = "Plain Main"}, .timeout_ms = 3000});
    door.WaitFor("Hello, Plain Main,");
    if (argc > 2) door.WaitFor(argv[2], 300);
    door.Type(" ");
    const orv::testing::Exit exit = door.WaitForExit();
    if (exit.code != 0) {
      std::fprintf(stderr, "exit code %d\n", exit.code);
      return 1;
    }
  } catch (const orv::testing::Failure& f) {
    std::fprintf(stderr, "%s\n", f.what());
    return 1;
  }
  std::puts("ok");
  return 0;
}
