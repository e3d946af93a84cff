// The sample board's split-chat frame under a real split chat: the two halves
// and the two names land inside it, on the sysop's screen and the caller's.
#include <gtest/gtest.h>

#include <string>

#include "lastcall/caller_records.h"
#include "tests/e2e_chat/chat_session.h"
#include "orvane/util/cp437.h"

namespace orv::test {
namespace {

const char kF3[] = "\x1bOR";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The frame's characters as the views give them: CP437 bytes.
const std::string kVertical = "\xBA";
const std::string kHorizontal = "\xCD";
const std::string kLeftTee = "\xB5";   // before a name
const std::string kRightTee = "\xC6";  // after one

// An inner row of the frame holding `typed` from column 2.
std::string InnerRow(const std::string& typed) {
  return kVertical + typed + std::string(77 - typed.size(), ' ') + kVertical;
}

// A divider row: the name in its 13 columns from column 60.
std::string NameRow(const std::string& left, const std::string& name, const std::string& right) {
  return left + Repeat(kHorizontal, 57) + kLeftTee + name + kRightTee + Repeat(kHorizontal, 5) +
         right;
}

// What the caller's CP437 terminal shows: the received bytes, the glyphs of
// the upper half as UTF-8, on a terminal of the same size.
std::unique_ptr<VtermView> Cp437CallerView(const std::string& received) {
  std::string utf8;
  for (const char c : received) {
    if (static_cast<unsigned char>(c) < 0x80) {
      utf8 += c;
    } else {
      AppendCp437AsUtf8(static_cast<uint8_t>(c), &utf8);
    }
  }
  auto view = std::make_unique<VtermView>(ChatSession::kRows, ChatSession::kColumns);
  view->Feed(utf8);
  return view;
}

TEST(SampleSplitFrame, TypedLinesAndNamesLandInsideTheFrame) {
  TempDir sample;
  RunOptions build;
  build.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", sample / "b"};
  ASSERT_EQ(RunProgram(ORV_ORVBOARD_BIN, build).exit_code, 0);

  TestBoard board;
  board.strings[10] = "@X0E";
  board.strings[11] = "@X0B";
  board.config.SetSysopName("Marla Keynes");
  board.drop.SetUserName("Bartholomew J. Simpson");
  board.AppendRecord("BBS1.DAT", NodeStatsRecord());
  board.WriteText("LASTCALL.DAT", "");
  board.WriteText("SPLIT.ORV", ReadFile(sample / "b/SPLIT.ORV"));
  ChatSession session(&board);
  ASSERT_TRUE(session.Ok());
  board.Write();
  session.Start();
  ASSERT_TRUE(session.CallerSees("Press any key", 10000));
  session.SysopTypes(kF3);
  ASSERT_TRUE(session.CallerSees("Bartholomew J"));
  ASSERT_TRUE(session.SysopSees("Marla Keynes"));
  session.SysopTypes("hello\r");
  session.CallerTypes("hi there\r");
  ASSERT_TRUE(session.SysopSees("hi there")) << session.Finish().err << session.Received();
  ASSERT_TRUE(session.CallerSees("hi there"));
  session.Settle(200);

  const auto sysop = session.SysopView();
  const auto caller = Cp437CallerView(session.Received());
  for (const VtermView* view : {sysop.get(), caller.get()}) {
    SCOPED_TRACE(view == sysop.get() ? "sysop" : "caller");
    EXPECT_EQ(ViewRow(*view, 1).rfind("\xC9" + Repeat(kHorizontal, 3) + kLeftTee + " Split chat " +
                                          kRightTee + kHorizontal,
                                      0),
              0u)
        << ViewRow(*view, 1);
    EXPECT_EQ(ViewRow(*view, 2), InnerRow("hello"));
    for (int row = 3; row <= 10; ++row) EXPECT_EQ(ViewRow(*view, row), InnerRow("")) << row;
    EXPECT_EQ(ViewRow(*view, 11), NameRow("\xCC", "Marla Keynes ", "\xB9"));
    EXPECT_EQ(ViewRow(*view, 12), InnerRow("hi there"));
    for (int row = 13; row <= 21; ++row) EXPECT_EQ(ViewRow(*view, row), InnerRow("")) << row;
    EXPECT_EQ(ViewRow(*view, 22), NameRow("\xC8", "Bartholomew J", "\xBC"));
  }
  session.SysopTypes("\x1b");
  EXPECT_EQ(session.Finish().exit_code, 0);
}

}  // namespace
}  // namespace orv::test
