// A hostile flood into the editor: a megabyte of letters, controls, 8-bit
// bytes and sequences, some cut mid-way. The text stays within its limits,
// the screen whole, and the editor still saves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "orvane/door/edit_buffer.h"
#include "orvane/door/edit_text.h"
#include "tests/api_screen/edit_text_fixture.h"

namespace orv::test {
namespace {

TEST_F(EditTextTest, AFloodLeavesTheTextWithinItsLimitsAndTheScreenWhole) {
  // No Ctrl-Z, "/" or Y in it: the flood must not end the editor itself.
  const std::string piece = std::string("ab cd\x01\t\x1b[A\x82\x1b") + "\x1b[1;5~" + "\x7f" +
                            "ef one ten\r" + "\x1b[6~" + "gh\b" + "\x1b[3~" + "ij klm" + "\x1b[" +
                            "nop \x1bO" + "qr\x1b[5" + "\xe9\xff " + "\x1b[H" + "st\x1b[B" +
                            "uv wx\x1b[99999999999999999999C" + "\x1b[F" + std::string(1, '\0');
  std::string flood;
  while (flood.size() < (1u << 20)) flood += piece;
  api::EditTextOptions options;
  options.max_lines = 40;
  options.max_columns = 60;

  std::atomic<bool> done{false};
  std::thread sender([&] {
    caller_.Send(flood);
    // The line drops what overruns it: the end is sent till the door has it
    // (an Esc and N first, should a question be open).
    while (!done) {
      caller_.Send("\x1bn\x1a");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  std::string received;
  std::thread reader([&] {
    while (!done) received += caller_.Receive(50);
  });
  const std::optional<Lines> result = api::EditText({}, options);
  LinesFlushAll();
  done = true;
  sender.join();
  reader.join();
  received += caller_.Receive(100);
  Feed(received);

  ASSERT_TRUE(result);
  EXPECT_FALSE(result->empty());
  EXPECT_LE(result->size(), 40u);
  for (const std::string& line : *result) {
    EXPECT_LE(line.size(), 60u);
    for (char c : line) EXPECT_TRUE(api::Storable(c)) << static_cast<int>(c);
  }
  // The terminal shows what the door believes it shows, and that is the
  // text: a run of its lines from some line on, the status row below.
  EXPECT_EQ(ModelCells(), PeerCells());
  const Rect whole{1, 1, 80, 25};
  bool found = false;
  for (size_t top = 0; top < result->size() && !found; ++top) {
    bool all = true;
    for (int i = 0; i < 24 && all; ++i) {
      std::string want = top + static_cast<size_t>(i) < result->size()
                             ? (*result)[top + static_cast<size_t>(i)]
                             : std::string();
      want.resize(80, ' ');
      all = AreaRow(whole, i) == want;
    }
    found = all;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(AreaRow(whole, 24).substr(0, 27), " " + std::string(api::kEditHelp));
}

}  // namespace
}  // namespace orv::test
