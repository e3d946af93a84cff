// orv::Door's output as a caller on a socket meets it, from the test door
// built on the API: Flush before the door computes, Clear that homes the
// cursor, codes in their order and UTF-8 source text, through a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e_faults/door_process.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

class DoorOutputTest : public SocketNodeTest {
 protected:
  DoorOutputTest() {
    door_.SetProgram(ORV_API_OUTPUT_DOOR);
    board_.drop.SetLocalSession(false);
    board_.drop.SetGraphicsMode("ANS");
  }
  // What the caller's terminal shows from the first "somewhere" on.
  void Show(const std::string& bytes) { view_.Feed(bytes); }
  VtermView view_{25, 80};
  std::string received_;
};

TEST_F(DoorOutputTest, FlushSendsTheTextBeforeTheDoorComputes) {
  StartOnLine({"1"}, {{"ORV_TEST_OUTPUT", "flush"}});
  // The door makes no kit call until GO.TXT is there: without the flush the
  // text would wait in the queue until then.
  ASSERT_TRUE(ReadUntil(caller_, "Computing...", 10000, &received_)) << received_ << door_.Err();
  EXPECT_EQ(received_.find("done"), std::string::npos);
  std::ofstream(board_.Path("GO.TXT")) << "go\n";
  ASSERT_TRUE(ReadUntil(caller_, "done\r\n", 30000, &received_)) << received_;
  EXPECT_TRUE(ReadsEnd(caller_, 10000, &received_));
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
}

TEST_F(DoorOutputTest, ClearLeavesTheCursorAtTheTopLeft) {
  StartOnLine({"1"}, {{"ORV_TEST_OUTPUT", "clear"}});
  ASSERT_TRUE(ReadUntil(caller_, "END\r\n", 10000, &received_)) << received_ << door_.Err();
  const size_t from = received_.find("somewhere");
  ASSERT_NE(from, std::string::npos) << received_;
  EXPECT_NE(received_.find("\x1b[2J\x1b[HA", from), std::string::npos) << received_;
  Show(received_.substr(from));
  EXPECT_EQ(view_.RowText(1).substr(0, 2), "A ");
  EXPECT_EQ(view_.RowText(12), std::string(80, ' '));
  EXPECT_TRUE(ReadsEnd(caller_, 10000, &received_));
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
}

TEST_F(DoorOutputTest, CodesActInTheirOrderAndUtf8TextArrivesAsCp437) {
  StartOnLine({"1"}, {{"ORV_TEST_OUTPUT", "order"}});
  ASSERT_TRUE(ReadUntil(caller_, "END\r\n", 10000, &received_)) << received_ << door_.Err();
  const size_t from = received_.find("\x1b[2J");
  ASSERT_NE(from, std::string::npos) << received_;
  EXPECT_NE(received_.find("\x1b[8;10H\xDA\xC4\xBF \x82", from), std::string::npos) << received_;
  // The terminal reads CP437 as the kit's own screen does.
  std::string shown;
  for (char c : received_.substr(from)) {
    if (static_cast<unsigned char>(c) < 0x80) {
      shown += c;
    } else {
      AppendCp437AsUtf8(static_cast<uint8_t>(c), &shown);
    }
  }
  Show(shown);
  EXPECT_EQ(view_.RowText(5).substr(9, 6), "Name: ");
  EXPECT_EQ(view_.RowText(6).substr(9, 5), "Age: ");
  EXPECT_EQ(view_.RowText(8).substr(9, 6), "\xDA\xC4\xBF \x82 ");
  EXPECT_TRUE(ReadsEnd(caller_, 10000, &received_));
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
}

}  // namespace
}  // namespace orv::test
