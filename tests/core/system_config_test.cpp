/*
 * Pins the byte layout of SystemConfigRecord by setting one field at a time and looking at the raw
 * bytes. Each table row pairs a setter call with the offset and bytes it must produce, and the
 * loop also counts nonzero bytes over the whole record, so a setter that writes elsewhere fails
 * too. The remaining tests cover the limits: texts longer than their field, length bytes that
 * claim too much, and list numbers outside the list.
 */
#include "orvane/doorkit/core/system_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv {
namespace {

struct OffsetCase {
  const char* field;
  // Holding the call with its argument lets setters for texts, numbers and flags share one table.
  std::function<void(SystemConfigRecord&)> set;
  int offset;
  std::vector<uint8_t> bytes;
};

// Each setter lands its bytes at the record's offset, little-endian, texts as
// a length byte and characters.
TEST(SystemConfigTest, FieldsLandAtTheirOffsets) {
  // List entries lie at a fixed stride. Macros are 66 bytes apart counted from number 1, so number
  // 20 is at 2313 + 19 * 66 = 3567. Language paths are 61 apart, which puts number 5 at 4948.
  // Protocol names are 31 apart, but number 1 is already one stride past 4028.
  const OffsetCase cases[] = {
      {"BoardName", [](auto& c) { c.SetBoardName("AB"); }, 0, {2, 'A', 'B'}},
      {"SysopName", [](auto& c) { c.SetSysopName("S"); }, 31, {1, 'S'}},
      {"SystemPath", [](auto& c) { c.SetSystemPath("C:"); }, 113, {2, 'C', ':'}},
      {"HomePath", [](auto& c) { c.SetHomePath("H"); }, 174, {1, 'H'}},
      {"ConfAccessPath", [](auto& c) { c.SetConfAccessPath("A"); }, 601, {1, 'A'}},
      {"LogPath", [](auto& c) { c.SetLogPath("L"); }, 723, {1, 'L'}},
      {"CommType", [](auto& c) { c.SetCommType(2); }, 856, {2}},
      {"PortNumber", [](auto& c) { c.SetPortNumber(3); }, 857, {3}},
      {"BaudRate", [](auto& c) { c.SetBaudRate(0x01C200); }, 858, {0x00, 0xC2, 0x01, 0x00}},
      {"Parity", [](auto& c) { c.SetParity('E'); }, 862, {'E'}},
      {"DataBits", [](auto& c) { c.SetDataBits(7); }, 863, {7}},
      {"StopBits", [](auto& c) { c.SetStopBits(2); }, 864, {2}},
      {"ModemHangupCommand",
       [](auto& c) { c.SetModemHangupCommand("ATH"); },
       938,
       {3, 'A', 'T', 'H'}},
      {"ModemOffHookCommand", [](auto& c) { c.SetModemOffHookCommand("M"); }, 1082, {1, 'M'}},
      {"UseAltDropFile", [](auto& c) { c.SetUseAltDropFile(true); }, 1538, {1}},
      {"NodeCount", [](auto& c) { c.SetNodeCount(4); }, 1539, {4}},
      {"BlankerDelay", [](auto& c) { c.SetBlankerDelay(-2); }, 1542, {0xFE, 0xFF}},
      {"StatusForeground", [](auto& c) { c.SetStatusForeground(15); }, 1546, {15}},
      {"StatusBackground", [](auto& c) { c.SetStatusBackground(1); }, 1547, {1}},
      {"StatusHighlight", [](auto& c) { c.SetStatusHighlight(14); }, 1548, {14}},
      {"SysopMacros[1]", [](auto& c) { c.SetSysopMacro(1, "m"); }, 2313, {1, 'm'}},
      {"SysopMacros[20]", [](auto& c) { c.SetSysopMacro(20, "z"); }, 2313 + 19 * 66, {1, 'z'}},
      {"ProtocolNames[1]", [](auto& c) { c.SetProtocolName(1, "Z"); }, 4028 + 31, {1, 'Z'}},
      {"ProtocolNames[2]", [](auto& c) { c.SetProtocolName(2, "Y"); }, 4028 + 62, {1, 'Y'}},
      {"LanguagePaths[1]", [](auto& c) { c.SetLanguagePath(1, "a"); }, 4704, {1, 'a'}},
      {"LanguagePaths[5]", [](auto& c) { c.SetLanguagePath(5, "e"); }, 4704 + 4 * 61, {1, 'e'}},
      {"LineMode25", [](auto& c) { c.SetLineMode25(true); }, 5317, {1}},
      {"LineMode50", [](auto& c) { c.SetLineMode50(true); }, 5321, {1}},
      {"AlertOn", [](auto& c) { c.SetAlertOn(true); }, 5330, {1}},
  };
  for (const OffsetCase& c : cases) {
    // The count below relies on a new record being all zero, so each case needs its own.
    SystemConfigRecord cfg;
    c.set(cfg);
    int nonzero = 0;
    // Zero bytes count on neither side: the baud rate 0x01C200 is stored as 00 C2 01 00, so
    // exactly two nonzero bytes may appear in the whole record.
    for (int i = 0; i < SystemConfigRecord::kSize; ++i) nonzero += cfg.Data()[i] != 0;
    int expected_nonzero = 0;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      EXPECT_EQ(cfg.Data()[c.offset + static_cast<int>(i)], c.bytes[i]) << c.field << " +" << i;
      expected_nonzero += c.bytes[i] != 0;
    }
    EXPECT_EQ(nonzero, expected_nonzero) << c.field << " touched other bytes";
  }
}

TEST(SystemConfigTest, TextsAreCutToTheirRoom) {
  SystemConfigRecord cfg;
  cfg.SetBoardName(Text(std::string(40, 'B')));
  // The name has bytes 0 to 30, a length byte and 30 characters, so 40 are cut to 30. One more
  // would land on byte 31, the length byte of SysopName.
  EXPECT_EQ(cfg.Data()[0], 30);
  EXPECT_EQ(cfg.Data()[31], 0) << "SysopName untouched";
  // The length is planted in the raw bytes to test the getter alone, which must hold it to the 60
  // characters that fit before HomePath at 174.
  cfg.Data()[113] = 200;  // a length byte past the field's room
  EXPECT_EQ(cfg.SystemPath().Length(), 60);
}

TEST(SystemConfigTest, ListNumbersOutsideTheListAreIgnored) {
  SystemConfigRecord cfg;
  // Worked out by stride, numbers 0 and 6 would fall at 4643 and 5009 and macro 21 at 3633, all
  // inside the record, so the sweep below would find a stray write.
  cfg.SetLanguagePath(0, "x");
  cfg.SetLanguagePath(6, "x");
  cfg.SetSysopMacro(21, "x");
  for (int i = 0; i < SystemConfigRecord::kSize; ++i) ASSERT_EQ(cfg.Data()[i], 0) << i;
  EXPECT_TRUE(cfg.LanguagePath(6).Empty());
}

}  // namespace
}  // namespace orv
