/*
 * Checks that Text holds at most 255 characters: appends and constructors cut there, reads and
 * writes of length-prefixed fields stay within the room given, and Sub clips to the text.
 */
#include "orvane/util/text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Text, AppendingPast255Cuts) {
  Text t(250, 'a');
  t += "bcdefgh";
  EXPECT_EQ(t.Length(), 255);
  EXPECT_EQ(t.Sub(250).Str(), "bcdef");
  t += 'x';
  EXPECT_EQ(t.Length(), 255);
  EXPECT_EQ(Text(std::string(400, 'z')).Length(), 255);
}

TEST(Text, FieldReadNeverPassesItsRoom) {
  // A 31-byte field whose length byte says 200, followed by other bytes.
  uint8_t record[64] = {};
  record[0] = 200;
  for (int i = 1; i < 64; ++i) record[i] = static_cast<uint8_t>('A' + i % 26);
  // The room of 31 counts the length byte too, so the claimed 200 shrinks to 30 characters,
  // record[1] to record[30].
  Text t = Text::FromField(record, 31);
  EXPECT_EQ(t.Length(), 30);
  EXPECT_EQ(t.Byte(29), record[30]);
}

TEST(Text, FieldWriteZeroesTheRestAndCutsToRoom) {
  uint8_t field[6];
  std::memset(field, 0xEE, sizeof field);
  Text("abcdefgh").ToField(field, 6);
  EXPECT_EQ(field[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 5), "abcde");
  Text("x").ToField(field, 6);
  EXPECT_EQ(field[0], 1);
  EXPECT_EQ(field[2], 0);
}

TEST(Text, SubClipsToTheText) {
  Text t("hello");
  EXPECT_EQ(t.Sub(3, 10).Str(), "lo");
  EXPECT_EQ(t.Sub(9, 2).Str(), "");
  // Start -2 with count 4 covers positions -2 to 1; 0 and 1 exist, which leaves "he".
  EXPECT_EQ(t.Sub(-2, 4).Str(), "he");
  EXPECT_EQ(t[7], '\0');
}

}  // namespace
}  // namespace orv
