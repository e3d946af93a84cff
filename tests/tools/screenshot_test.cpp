// orvboard screenshot: screen dumps drawn as SVG pictures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

std::string Hex(const std::vector<uint8_t>& attrs) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t a : attrs) {
    out += digits[a >> 4];
    out += digits[a & 15];
  }
  return out;
}

// A dump of `rows` rows: `first` (UTF-8, 80 characters) on row 1 with
// `attrs`, the rest blank in light grey on black.
std::string Dump(int rows, const std::string& first, const std::vector<uint8_t>& attrs) {
  std::string text = first + "\n", hex = Hex(attrs) + "\n";
  for (int r = 2; r <= rows; ++r) {
    text += std::string(80, ' ') + "\n";
    hex += Hex(std::vector<uint8_t>(80, 0x07)) + "\n";
  }
  return text + "\n" + hex;
}

RunResult Shot(const TempDir& d, const std::string& dump) {
  WriteFile(d / "screen.dump", dump);
  RunOptions o;
  o.args = {"screenshot", d / "screen.dump", d / "shot.svg"};
  return RunProgram(ORV_ORVBOARD_BIN, o);
}

TEST(Screenshot, ColoursGlyphsAndBlink) {
  TempDir d;
  // "Hi <&>" white on blue, a box corner and line, a full block in red,
  // "Z" yellow on blue with the blink bit: bright blue behind it.
  std::string first = "Hi <&> \xE2\x95\x94\xE2\x95\x90\xE2\x96\x88Z";
  first += std::string(80 - 11, ' ');
  std::vector<uint8_t> attrs(80, 0x07);
  for (int i = 0; i < 7; ++i) attrs[static_cast<size_t>(i)] = 0x1F;
  attrs[7] = attrs[8] = 0x0E;
  attrs[9] = 0x04;
  attrs[10] = 0x9E;
  const RunResult r = Shot(d, Dump(25, first, attrs));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string svg = ReadFile(d / "shot.svg");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\"", 0),
            0u)
      << svg.substr(0, 200);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // Backgrounds: blue under the first seven cells, bright blue under the blink.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"63\" height=\"18\" fill=\"#0000AA\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"90\" y=\"0\" width=\"9\" height=\"18\" fill=\"#5555FF\"/>"),
            std::string::npos);
  // Text escaped for XML, each character on its cell.
  EXPECT_NE(svg.find("x=\"0 9\" y=\"13\" fill=\"#FFFFFF\">Hi</text>"), std::string::npos);
  EXPECT_NE(svg.find("x=\"27 36 45\" y=\"13\" fill=\"#FFFFFF\">&lt;&amp;&gt;</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("fill=\"#FFFF55\">\xE2\x95\x94\xE2\x95\x90</text>"), std::string::npos);
  // The block is a red cell, not a glyph a font may draw short.
  EXPECT_NE(svg.find("<rect x=\"81\" y=\"0\" width=\"9\" height=\"18\" fill=\"#AA0000\"/>"),
            std::string::npos);
  EXPECT_EQ(svg.find("\xE2\x96\x88"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#FFFF55\">Z</text>"), std::string::npos);
}

TEST(Screenshot, FiftyRowsMakeATallerPicture) {
  TempDir d;
  const RunResult r = Shot(d, Dump(50, std::string(80, ' '), std::vector<uint8_t>(80, 0x07)));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadFile(d / "shot.svg").find("height=\"900\""), std::string::npos);
}

TEST(Screenshot, BadDumpsAreNamedByLine) {
  const std::string good_row(80, ' ');
  const std::vector<uint8_t> grey(80, 0x07);
  std::string short_hex = Dump(2, good_row, grey);
  short_hex.erase(short_hex.size() - 3);  // the last attribute row cut
  short_hex += "\n";
  std::string bad_digit = Dump(2, good_row, grey);
  bad_digit[bad_digit.size() - 2] = 'G';
  const struct {
    std::string dump;
    const char* message;
  } cases[] = {
      {"", "not a screen dump"},
      {"just text\n", "not a screen dump"},
      {Dump(2, "short", std::vector<uint8_t>(80, 0x07)), "line 1: a text row of 80 characters"},
      {Dump(2, std::string(79, ' ') + "\xE2\x95", grey), "line 1: a text row of 80 characters"},
      {short_hex, "line 5: an attribute row of 160 hex digits, got 158 characters"},
      {bad_digit, "line 5: '0G' is not a hex byte"},
      {good_row + "\n" + good_row + "\n\n" + Hex(grey) + "\n",
       "line 5: missing attribute rows: 2 text rows but 1 attribute rows"},
  };
  for (const auto& c : cases) {
    TempDir d;
    const RunResult r = Shot(d, c.dump);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_NE(r.err.find("orvboard: " + (d / "screen.dump") + ": " + c.message), std::string::npos)
        << c.message << "\ngot: " << r.err;
    EXPECT_FALSE(PathExists(d / "shot.svg"));
  }
}

// What make screenshot runs: the sample listing, drawn from the door's own
// final screen.
RunResult MakeScreenshot(const std::string& svg) {
  const std::string bin = ORV_LASTCALL_BIN;
  RunOptions o;
  o.args = {std::string(ORV_SOURCE_DIR) + "/tools/screenshot.sh", bin.substr(0, bin.rfind('/')),
            svg};
  o.timeout_ms = 60000;
  return RunProgram("/bin/bash", o);
}

TEST(Screenshot, SampleListingPicture) {
  TempDir d;
  const RunResult r = MakeScreenshot(d / "listing.svg");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string svg = ReadFile(d / "listing.svg");
  EXPECT_NE(svg.find(">Night</text>"), std::string::npos) << "the newest call";
  EXPECT_NE(svg.find(">Owl</text>"), std::string::npos);
  EXPECT_NE(svg.find(">User:Marla</text>"), std::string::npos) << "the status display";
  EXPECT_NE(svg.find("width=\"720\" height=\"18\" fill=\"#0000AA\""), std::string::npos)
      << "its blue rows";
}

// The picture in the docs changes only when the door's screen does: two runs
// give the same bytes, with the status display's fixed heap figure.
TEST(Screenshot, SampleListingIsTheSameOnEveryRun) {
  TempDir d;
  ASSERT_EQ(MakeScreenshot(d / "first.svg").exit_code, 0);
  ASSERT_EQ(MakeScreenshot(d / "second.svg").exit_code, 0);
  const std::string first = ReadFile(d / "first.svg");
  EXPECT_EQ(first, ReadFile(d / "second.svg"));
  EXPECT_NE(first.find(">512k</text>"), std::string::npos) << "the fixed heap figure";
}

// A dump that cannot be read is named with the system's reason.
TEST(Screenshot, UnreadableDumpGivesTheSystemsReason) {
  TempDir d;
  const struct {
    std::string dump;
    int error;
  } cases[] = {{d / "no-such.dump", ENOENT}, {d.Path(), EISDIR}};
  for (const auto& c : cases) {
    RunOptions o;
    o.args = {"screenshot", c.dump, d / "shot.svg"};
    const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
    EXPECT_EQ(r.exit_code, 1) << c.dump;
    EXPECT_EQ(r.err, "orvboard: cannot read " + c.dump + ": " + std::strerror(c.error) + "\n");
    EXPECT_FALSE(PathExists(d / "shot.svg"));
  }
}

}  // namespace
}  // namespace orv::test
