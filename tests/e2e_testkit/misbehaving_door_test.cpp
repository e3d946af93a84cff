// Doors that misbehave on purpose: each gives the test a clear failure
// within the timeout it set, and none keeps the test waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orvane/testing.h"

namespace orv::testing {
namespace {

// The fault is the only argument, so the door finds it at argv[argc - 1]. The 400 ms set here is
// the figure the timeout messages below quote.
DoorOptions Quick(const char* fault) {
  return {.args = {fault}, .timeout_ms = 400};
}

// Runs a step that should throw a Failure and hands back its text. A step that passes gives "no
// failure", which holds none of the texts looked for, so the caller's check fails and prints it.
// Any other exception goes on to gtest.
std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& f) {
    return f.what();
  }
  return "no failure";
}

TEST(MisbehavingDoor, OneThatExitsAtOnceEndsTheWaitWithItsExitCode) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("exit"));
  // 60000 is far above the 400 ms of Quick, and the text expected is that of a closed line, not of
  // a timeout: the wait must notice the door's end by itself.
  const std::string why = FailureOf([&] { door.WaitFor("Welcome", 60000); });
  EXPECT_NE(why.find("WaitFor \"Welcome\": the line closed before it came"), std::string::npos)
      << why;
  EXPECT_NE(why.find("exit code 3"), std::string::npos) << why;
  EXPECT_NE(why.find("bye"), std::string::npos) << "the screen is shown: " << why;
  EXPECT_EQ(door.WaitForExit().code, 3);
}

TEST(MisbehavingDoor, OneThatHangsIsKilledAndNamed) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("hang"));
  // The door ignores SIGTERM before it says READY. Without this wait the signal could arrive first
  // and simply end it.
  door.WaitFor("READY");
  door.Signal(SIGTERM);  // ignored
  const std::string why = FailureOf([&] { door.WaitForExit(); });
  EXPECT_NE(why.find("WaitForExit: the door did not end within 400 ms; it was killed"),
            std::string::npos)
      << why;
  EXPECT_FALSE(door.Running());
}

TEST(MisbehavingDoor, OneThatNeverReadsFailsTheTypingNotTheTest) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("noread"));
  door.WaitFor("Your name:");
  // 8 << 20 is 8388608 bytes, far more than the system normally buffers for a line. A short paste
  // could be swallowed by those buffers and seem to be taken.
  const std::string why = FailureOf([&] { door.Paste(std::string(8 << 20, 'a')); });
  EXPECT_NE(why.find("not taken within 400 ms: the door reads nothing"), std::string::npos)
      << why.substr(0, 300);
  EXPECT_NE(why.find("Your name:"), std::string::npos);
}

TEST(MisbehavingDoor, AFloodStillEndsTheWaitWithAShortStory) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("flood"));
  // The door sends nothing but x, so there is always more to read and never a match: only the
  // clock can end this wait.
  const std::string why = FailureOf([&] { door.WaitFor("never sent"); });
  EXPECT_NE(why.find("WaitFor \"never sent\": not within 400 ms"), std::string::npos)
      << why.substr(0, 300);
  EXPECT_LT(why.size(), 20000u) << "a flood is not copied into the message";
  EXPECT_NE(door.Screen().Row(1).find("xxxx"), std::string::npos);
}

TEST(MisbehavingDoor, OneThatWritesAfterTheEndEndsTheTestCleanly) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("after-end"));
  door.WaitFor("READY");
  // The door's read loop ends with the hang-up, and only then does it write its 1000 lines. It
  // ignores SIGPIPE, so failed writes do not stop it from reaching exit code 0.
  door.Hangup();
  EXPECT_NE(FailureOf([&] { door.Type("x"); }).find("Type: the caller has hung up"),
            std::string::npos);
  EXPECT_NE(FailureOf([&] { door.WaitFor("still here"); }).find("the caller has hung up"),
            std::string::npos);
  EXPECT_EQ(door.WaitForExit().code, 0);
}

TEST(MisbehavingDoor, ADoorThatIsNoProgramFailsAtTheStartSayingWhy) {
  // The constructor itself throws, so the DoorRun has to be built inside the step.
  const std::string why = FailureOf([] { DoorRun door("/nonexistent/door", Quick("exit")); });
  EXPECT_NE(why.find("/nonexistent/door did not start: cannot run /nonexistent/door: No such file"),
            std::string::npos)
      << why;
}

TEST(MisbehavingDoor, AFileForTheDoorOutsideItsDirectoryIsRefused) {
  // The third name starts harmlessly but resolves to ../OUTSIDE.TXT, so looking at the first part
  // of a path is not enough. The empty name names no file at all.
  for (const char* name : {"../OUTSIDE.TXT", "/tmp/OUTSIDE.TXT", "a/../../OUTSIDE.TXT", ""}) {
    SCOPED_TRACE(name);
    DoorOptions o = Quick("exit");
    o.files[name] = "x";
    const std::string why = FailureOf([&] { DoorRun door(ORV_MISBEHAVING_DOOR_BIN, o); });
    EXPECT_NE(why.find("is not inside the door's directory"), std::string::npos) << why;
  }
}

// A door named from the test's own directory is found, though it starts in
// its own.
TEST(MisbehavingDoor, ADoorNamedByARelativePathStartsInItsOwnDirectory) {
  const std::filesystem::path door = ORV_MISBEHAVING_DOOR_BIN;
  const std::filesystem::path was = std::filesystem::current_path();
  // The current directory belongs to the whole process, so a Failure is caught below and the old
  // directory put back before anything is checked.
  std::filesystem::current_path(door.parent_path());
  const std::string relative = "./" + door.filename().string();
  std::string why = "none";
  try {
    DoorRun run(relative, Quick("exit"));
    run.WaitFor("bye");
    // One string holds either the exit code or the failure's text, so a mismatch at the end shows
    // what went wrong.
    why = std::to_string(run.WaitForExit().code);
  } catch (const Failure& f) {
    why = f.what();
  }
  std::filesystem::current_path(was);
  EXPECT_EQ(why, "3");
}

TEST(MisbehavingDoor, AResultCarriesTheSameMessageWithoutAnException) {
  DoorRun door(ORV_MISBEHAVING_DOOR_BIN, Quick("exit"));
  const Result r = door.Await("Welcome");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("the line closed before it came"), std::string::npos) << r.message;
  // "bye" came before the line closed, so it is still found after the failed wait.
  EXPECT_TRUE(door.Await("bye"));
}

}  // namespace
}  // namespace orv::testing
