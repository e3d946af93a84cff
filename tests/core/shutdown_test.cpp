/*
 * Checks the text ShutdownMessage gives for each code and what DoorShutdown leaves behind: the
 * closing screen, the exit code, the node file and the log. DoorShutdown ends by throwing
 * TerminateSignal, which ShutdownCode turns into a return value so that a test can go on to
 * inspect the state. The kMessages table drives both the plain text test and the screen test.
 */
#include "orvane/doorkit/core/shutdown.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "tests/core/core_fixture.h"
#include "orvane/util/strings.h"

namespace orv::test {
namespace {

struct MessageCase {
  int code;
  const char* line;
};

// Codes without a text of their own get the general line with the bare number, as 42 does, while
// 11 to 13 have texts without that prefix. The trailing blanks of 11 and 13 are part of the
// expected text.
const MessageCase kMessages[] = {
    {0, ""},
    {2, "BBS closed with error: (2) file not found."},
    {3, "BBS closed with error: (3) path not found."},
    {5, "BBS closed with error: (5) access denied."},
    {11, "Stringtable STRSx.x invalid! "},
    {12, "Use CONV.EXE to convert STR.TXT to STRSx.x !"},
    {13, "Error creating directory! "},
    {42, "BBS closed with error: 42"},
    {99, "BBS closed with error: 99"},
    {100, "BBS closed with error: 100"},
};

TEST(ShutdownMessageTest, TextPerCode) {
  for (const MessageCase& c : kMessages) {
    EXPECT_EQ(ShutdownMessage(c.code).Str(), c.line) << "code " << c.code;
  }
}

using DoorShutdownTest = CoreFixture;

int ShutdownCode(uint8_t code, const Text& reason, bool hangup) {
  try {
    DoorShutdown(code, reason, hangup);
  } catch (const TerminateSignal& s) {
    return s.code;
  }
  ADD_FAILURE() << "DoorShutdown returned";
  // No uint8_t code equals -1, so the caller's own comparison fails as well.
  return -1;
}

// On a node without a port nothing resets the working code, so 99 and 100
// show their error line too; 27 counts as 0 for the screen but not the exit.
TEST_F(DoorShutdownTest, ClosingScreenOnLocalNode) {
  const std::string banner = PadCut(KitBanner(), 77, true).Str();
  for (const MessageCase& c : kMessages) {
    SetUp();
    Screen().Write("left over from the door");
    EXPECT_EQ(ShutdownCode(static_cast<uint8_t>(c.code), "Sysop exit.", false), c.code);
    EXPECT_EQ(Screen().RowText(1).Str().substr(0, 77), banner) << c.code;
    EXPECT_EQ(RowText(2), std::string(76, '\xC4')) << c.code;
    EXPECT_EQ(RowText(3), "\xFE Closing Comport.") << c.code;
    EXPECT_EQ(RowText(4), "\xFE Sysop exit.") << c.code;
    // Code 2 expects the bullet, a blank and the message, filled with blanks to 80 columns. Code 0
    // expects 80 blanks, so the row under the reason must be empty across its whole width.
    std::string line = c.code == 0 ? std::string() : "\xFE " + std::string(c.line);
    line.resize(80, ' ');
    EXPECT_EQ(Screen().RowText(5).Str(), line) << c.code;
    EXPECT_EQ(RowText(6), "") << c.code;
    EXPECT_EQ(Kit().Kit, nullptr) << "kit memory released, code " << c.code;
  }
}

TEST_F(DoorShutdownTest, Code27EndsQuietlyWithItsOwnExitCode) {
  EXPECT_EQ(ShutdownCode(27, "", false), 27);
  EXPECT_EQ(RowText(3), "\xFE Closing Comport.");
  EXPECT_EQ(RowText(4), "") << "no reason line, no error line";
}

// The error line takes row 4, where the reason would stand, instead of leaving a gap and staying
// on row 5.
TEST_F(DoorShutdownTest, EmptyReasonPutsTheErrorLineRightAfterClosing) {
  EXPECT_EQ(ShutdownCode(2, "", false), 2);
  EXPECT_EQ(RowText(4), "\xFE BBS closed with error: (2) file not found.");
}

TEST_F(DoorShutdownTest, WritesTheNodeFileWithStatusZero) {
  Drop().SetUserName("Joe Caller");
  EXPECT_EQ(ShutdownCode(0, "Lost carrier", true), 0);
  const std::string node = ReadFile(dir_ / "NODE.1");
  // The size is asserted first because the checks below index into the string, up to byte 71.
  ASSERT_EQ(node.size(), 106u);
  // The name is stored as a length byte and its characters: "Joe Caller" has 10, so byte 0 is 0x0A
  // and the text fills bytes 1 to 10.
  EXPECT_EQ(node.substr(0, 11), std::string("\x0A") + "Joe Caller");
  EXPECT_EQ(node[71], '\0') << "status 0";
}

TEST_F(DoorShutdownTest, LocalSessionWritesNoLogLine) {
  // The session is marked as logged, so it is the local flag that has to keep LOG1.TXT from being
  // written.
  Session().SessionLogged = true;
  Drop().SetLocalSession(true);
  Drop().SetDropNodeNumber(1);
  EXPECT_EQ(ShutdownCode(0, "Lost carrier", true), 0);
  EXPECT_FALSE(PathExists(dir_ / "LOG1.TXT"));
}

}  // namespace
}  // namespace orv::test
