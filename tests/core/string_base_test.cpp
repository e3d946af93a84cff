/*
 * Feeds LoadStringBase with STRS files of 256-byte records, each a length byte and up to 255
 * characters, and reads entries back by their number, counted from 1. A load gives 0 when all 200
 * records are there and 1 when 150 to 199 are; with fewer it ends in a TerminateSignal of code
 * 100. A missing file is no such stop: it only gives a nonzero result. The language and node
 * numbers form the file name, so they must be set before the load.
 */
#include "orvane/doorkit/core/string_base.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/process.h"
#include "tests/core/core_fixture.h"

namespace orv::test {
namespace {

class StringBaseTest : public CoreFixture {
 protected:
  // STRS1.1 with `records` records, record i holding "E<i>", and `tail`
  // bytes of one more record cut short.
  void WriteBase(int records, size_t tail = 0) {
    // The tail stays zero: 150 records and a tail of 100 give 38400 + 100 bytes.
    std::string bytes(static_cast<size_t>(records) * 256 + tail, '\0');
    for (int i = 1; i <= records; ++i) {
      Text("E" + std::to_string(i))
          .ToField(reinterpret_cast<uint8_t*>(bytes.data()) + (i - 1) * 256, 256);
    }
    WriteFile(dir_ / "STRS1.1", bytes);
    Drop().SetLanguageNumber(1);
  }
  static std::string Entry(int i) { return StringBaseEntry(static_cast<int16_t>(i)).Str(); }
};

TEST_F(StringBaseTest, EntriesLieInTheirBlocksAtTheBoundaries) {
  WriteBase(200);
  EXPECT_EQ(LoadStringBase(), 0);
  KitRecord& kit = *Kit().Kit;
  // The four blocks differ in size: entries 1 to 50, 51 to 99, 100 to 150 and 151 to 200. Entry
  // 100 is therefore index 0 of the third block and entry 150 its index 50.
  EXPECT_EQ(kit.StringBlock1->entries.at(49).Str(), "E50");
  EXPECT_EQ(kit.StringBlock2->entries.at(0).Str(), "E51");
  EXPECT_EQ(kit.StringBlock2->entries.at(48).Str(), "E99");
  EXPECT_EQ(kit.StringBlock3->entries.at(0).Str(), "E100");
  EXPECT_EQ(kit.StringBlock3->entries.at(50).Str(), "E150");
  EXPECT_EQ(kit.StringBlock4->entries.at(0).Str(), "E151");
  EXPECT_EQ(kit.StringBlock4->entries.at(49).Str(), "E200");
  for (int i : {1, 50, 51, 99, 100, 150, 151, 200}) EXPECT_EQ(Entry(i), "E" + std::to_string(i));
}

TEST_F(StringBaseTest, OutOfRangeGivesTheErrorText) {
  WriteBase(200);
  LoadStringBase();
  // Both neighbours of the valid range 1 to 200 are tried, and both ends of int16_t, the type
  // Entry casts to.
  for (int i : {0, -1, 201, 32767, -32768}) {
    EXPECT_EQ(Entry(i), "STRINGBASE ERROR! INDEX OUT OF RANGE!") << i;
  }
}

TEST_F(StringBaseTest, ExtraRecordsAreNotRead) {
  WriteBase(201);
  EXPECT_EQ(LoadStringBase(), 0);
  EXPECT_EQ(Entry(200), "E200");
}

TEST_F(StringBaseTest, ShortBaseLoadsWhatIsThereAndReportsOne) {
  // 150 is the smallest base that loads and leaves the fourth block empty, 151 puts one entry in
  // it, and 199 lacks only the last.
  for (int records : {150, 151, 199}) {
    SetUp();
    WriteBase(records);
    EXPECT_EQ(LoadStringBase(), 1) << records;
    EXPECT_EQ(Entry(records), "E" + std::to_string(records));
    EXPECT_EQ(Entry(records + 1), "") << records;
    EXPECT_EQ(Entry(200), "") << records;
  }
}

TEST_F(StringBaseTest, RecordCutShortCountsAsMissing) {
  // Blocks of records are read at once: a cut one must end the base where a
  // record-by-record read would have, whichever block it falls in.
  for (int records : {150, 175, 199}) {
    SetUp();
    WriteBase(records, 100);
    EXPECT_EQ(LoadStringBase(), 1) << records;
    EXPECT_EQ(Entry(records), "E" + std::to_string(records));
    EXPECT_EQ(Entry(records + 1), "") << records;
  }
}

TEST_F(StringBaseTest, FewerThan150RecordsStopsWithRuntimeError100) {
  for (int records : {0, 1, 149}) {
    SetUp();
    WriteBase(records);
    // A load that returns normally leaves -1 here, which fails the comparison with 100.
    int code = -1;
    try {
      LoadStringBase();
    } catch (const TerminateSignal& s) {
      code = s.code;
    }
    EXPECT_EQ(code, 100) << records << " records";
  }
}

TEST_F(StringBaseTest, MissingFileLeavesEveryEntryEmpty) {
  Drop().SetLanguageNumber(1);
  EXPECT_NE(LoadStringBase(), 0);
  EXPECT_EQ(Entry(71), "");
  EXPECT_EQ(Entry(1), "");
}

TEST_F(StringBaseTest, NameUsesLanguageAndNodeWithoutLeadingZeros) {
  std::string bytes(200 * 256, '\0');
  // Entry 71 starts after 70 records, at byte 17920.
  Text("Hallo").ToField(reinterpret_cast<uint8_t*>(bytes.data()) + 70 * 256, 256);
  WriteFile(dir_ / "STRS2.3", bytes);
  Drop().SetLanguageNumber(2);
  Kit().NodeNumber = 3;
  EXPECT_EQ(LoadStringBase(), 0);
  EXPECT_EQ(Entry(71), "Hallo");
}

// A length byte can claim 255 characters in a record of 256 bytes: all of
// them are taken, nothing past the record.
TEST_F(StringBaseTest, FullLengthEntry) {
  std::string bytes(200 * 256, 'x');
  // The byte after each record's text is the next record's 0xFF, so a read that ran on or started
  // off by one would bring in a character other than x.
  for (int i = 0; i < 200; ++i) bytes[static_cast<size_t>(i) * 256] = '\xFF';
  WriteFile(dir_ / "STRS1.1", bytes);
  Drop().SetLanguageNumber(1);
  EXPECT_EQ(LoadStringBase(), 0);
  EXPECT_EQ(Entry(1), std::string(255, 'x'));
}

}  // namespace
}  // namespace orv::test
