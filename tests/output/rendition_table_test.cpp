// Every parameter of a colour sequence, 0 to 99, alone and combined, against
// attributes written out here by hand, fed byte by byte and at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

using test::LocalScreenTest;

const std::string E = "\x1b";

// The attribute of a letter drawn after ESC "[" p "m" on a fresh screen,
// p = 0..99, ten to a line. Bold 0Fh, blink 87h, reverse 70h; 30-37 set the
// foreground, 40-47 the background; everything else leaves light grey.
constexpr uint8_t kFresh[100] = {
    0x07, 0x0F, 0x07, 0x07, 0x07, 0x87, 0x07, 0x70, 0x07, 0x07,  // 0-9
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 10-19
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 20-29
    0x00, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07, 0x07, 0x07,  // 30-39
    0x07, 0x47, 0x27, 0x67, 0x17, 0x57, 0x37, 0x77, 0x07, 0x07,  // 40-49
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 50-59
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 60-69
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 70-79
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 80-89
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,  // 90-99
};

// The same after ESC "[7m" and a letter (drawn black on light grey, reverse
// still on): each of 1, 5, 7 and 30-47 marks a change, so the next letter
// swaps the colours again; 0 resets; any other value leaves black on grey.
// 1 and 5 brighten and blink the foreground before the swap, which moves
// them into the background, where only its low three bits show.
constexpr uint8_t kAfterReverse[100] = {
    0x07, 0x07, 0x70, 0x70, 0x70, 0x07, 0x70, 0x07, 0x70, 0x70,  // 0-9
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 10-19
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 20-29
    0x07, 0x47, 0x27, 0x67, 0x17, 0x57, 0x37, 0x77, 0x07, 0x07,  // 30-39
    0x00, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07, 0x70, 0x70,  // 40-49
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 50-59
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 60-69
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 70-79
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 80-89
    0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,  // 90-99
};

enum class Feeding { kByteByByte, kAtOnce };

class RenditionTable : public LocalScreenTest, public ::testing::WithParamInterface<Feeding> {
 protected:
  void Put(const std::string& bytes) {
    if (GetParam() == Feeding::kByteByByte) {
      Feed(bytes);
    } else {
      LocalAnsiWrite(bytes);
    }
  }
  // The attributes of row 1 from column 1 after `bytes` on a fresh screen.
  std::vector<uint8_t> Attrs(const std::string& bytes, size_t count) {
    Screen().SetMode(25);
    ResetAnsiState();
    Put(bytes);
    std::vector<uint8_t> attrs;
    for (size_t i = 0; i < count; ++i) attrs.push_back(Screen().AttrAt(static_cast<int>(i) + 1, 1));
    return attrs;
  }
};

TEST_P(RenditionTable, EveryValueAlone) {
  for (int p = 0; p <= 99; ++p) {
    const std::string value = std::to_string(p);
    EXPECT_EQ(Attrs(E + "[" + value + "mx", 1), std::vector<uint8_t>{kFresh[p]}) << "p " << p;
    // A leading zero is the same number.
    if (p < 10) {
      EXPECT_EQ(Attrs(E + "[0" + value + "mx", 1), std::vector<uint8_t>{kFresh[p]}) << "0" << p;
    }
    EXPECT_EQ(Attrs(E + "[7ma" + E + "[" + value + "mbc", 3),
              (std::vector<uint8_t>{0x70, kAfterReverse[p], kAfterReverse[p]}))
        << "after reverse, p " << p;
  }
}

struct Combined {
  std::string input;
  std::vector<uint8_t> attrs;  // of the letters from column 1
};

TEST_P(RenditionTable, ValuesCombined) {
  const Combined cases[] = {
      {E + "[1;31mx", {0x0C}},
      {E + "[31;1mx", {0x0C}},  // flags fold in at the letter, in any order
      {E + "[5;1;34mx", {0x89}},
      {E + "[7;33;44mx", {0x61}},
      {E + "[1;7;31;40mx", {0x40}},  // bright red swapped into the background
      {E + "[31;0mx", {0x07}},
      {E + "[1;0;32mx", {0x02}},
      {E + "[2;3;4;6;8;9mx", {0x07}},
      {E + "[1;;31mx", {0x04}},  // the empty parameter is a 0 and ends bold
      {E + "[;1mx", {0x0F}},
      {E + "[01;07mx", {0x70}},
      {E + "[99;1mx", {0x0F}},
      {E + "[37;47mx", {0x77}},
      {E + "[40;30mx", {0x00}},
      {E + "[38;39;48;49;99mx", {0x07}},
      {E + "[1;31mx" + E + "[38my", {0x0C, 0x0C}},
      {E + "[7ma" + E + "[38mb", {0x70, 0x07}},
      {E + "[7ma" + E + "[39;49mb", {0x70, 0x07}},
      {E + "[7ma" + E + "[38;38mbc", {0x70, 0x07, 0x07}},  // one swap, at b
      {E + "[7ma" + E + "[2;49;99mb", {0x70, 0x70}},
      {E + "[7ma" + E + "[0;38mb", {0x70, 0x07}},
      {E + "[7ma" + E + "[38mb" + E + "[39mc", {0x70, 0x07, 0x70}},
      {E + "[1;5;7mx", {0x70}},  // the bright blinking grey goes behind, where only grey shows
      {E + "[44;1;5mx" + E + "[0my", {0x9F, 0x07}},
  };
  for (const Combined& c : cases) {
    EXPECT_EQ(Attrs(c.input, c.attrs.size()), c.attrs) << c.input.substr(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Ansi, RenditionTable,
                         ::testing::Values(Feeding::kByteByByte, Feeding::kAtOnce),
                         [](const auto& p) {
                           return p.param == Feeding::kByteByByte ? std::string("ByteByByte")
                                                                  : std::string("AtOnce");
                         });

}  // namespace
}  // namespace orv
