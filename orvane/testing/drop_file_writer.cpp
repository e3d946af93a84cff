// The drop files a board writes for a caller, line by line as each format
// has them; fields the kit does not read hold plain values.
#include <ctime>
#include <string>
#include <vector>

#include "orvane/testing/caller.h"
#include "orvane/util/cp437.h"

namespace orv::testing {
namespace {

// Each line ends in CR LF, the last one too, and an empty string still writes a line of its own.
// These formats are read by line position, so a blank value must hold its place: {"1", ""} becomes
// "1\r\n\r\n".
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Num(long long n) {
  return std::to_string(n);
}

// DORINFO<n>.DEF's node letter: 1-9, then A-Z.
char DorInfoNode(int node) {
  // Node 9 gives '9', node 10 gives 'A' and node 35 gives 'Z'. A node outside 1 to 35 falls
  // through to '1' and so shares its file name with node 1.
  if (node >= 1 && node <= 9) return static_cast<char>('0' + node);
  if (node >= 10 && node <= 35) return static_cast<char>('A' + node - 10);
  return '1';
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) AppendCp437AsUtf8(static_cast<uint8_t>(c), &out);
  return out;
}

// The Z in the pattern is a literal that promises UTC, which is why gmtime_r breaks the time down
// and not localtime_r. With a four-digit year the text is 20 characters, well within the buffer.
std::string UtcText(int64_t seconds) {
  const auto t = static_cast<time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// A socket line gives type 2 and the handle; otherwise type 1 and a 0 where the handle would
// stand. The handle goes out as a bare number, so it has to be valid in the door's process under
// that same number.
std::string Door32(const Caller& c, const DropLine& line) {
  // A line on standard streams is a serial one the sysop's setting names.
  return Join({line.socket ? "2" : "1", Num(line.socket ? line.handle : 0), "38400",
               "ORVANE test kit", "1", c.name, c.name, "10", Num(c.minutes), c.ansi ? "1" : "0",
               Num(c.node)});
}

std::string DoorSys(const Caller& c) {
  return Join({"COM1:",
               "38400",
               "8",
               Num(c.node),
               "38400",
               "Y",
               "N",
               "Y",
               "Y",
               c.name,
               c.location,
               "000-000-0000",
               "000-000-0000",
               "",
               "10",
               "1",
               "01/01/27",
               Num(c.minutes * 60LL),
               Num(c.minutes),
               c.ansi ? "GR" : "NG",
               Num(c.rows),
               "N",
               "1",
               "1",
               "12/31/99",
               "1",
               "Z",
               "0",
               "0",
               "0",
               "9999",
               "01/01/70",
               ".",
               ".",
               "Sysop",
               c.name,
               "00:00",
               "Y",
               "N",
               "Y",
               "7",
               "0",
               "01/01/27",
               "12:00",
               "12:00",
               "999",
               "0",
               "0",
               "0",
               "",
               "0",
               "0"});
}

std::string DorInfo(const Caller& c) {
  // The name is split at its first blank: "A B C" gives first "A" and last "B C". Without a blank
  // the last name is empty but still written, so that the location stays on its own line.
  const size_t blank = c.name.find(' ');
  const std::string first = blank == std::string::npos ? c.name : c.name.substr(0, blank);
  const std::string last = blank == std::string::npos ? "" : c.name.substr(blank + 1);
  return Join({"TEST BOARD", "TEST", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", first, last,
               c.location, c.ansi ? "1" : "0", "10", Num(c.minutes), "0"});
}

std::string ChainTxt(const Caller& c) {
  return Join({"1",
               c.name,
               c.name,
               "",
               "30",
               "M",
               "0.00",
               "01/01/27",
               Num(c.columns),
               Num(c.rows),
               "10",
               "0",
               "0",
               c.ansi ? "1" : "0",
               "1",
               "   " + Num(c.minutes * 60LL) + ".00",
               ".",
               ".",
               "door.log",
               "38400",
               "1",
               "Test Board",
               "Sysop",
               "43200",
               "0",
               "0",
               "0",
               "0",
               "0",
               "8N1"});
}

std::string BbsDev(const Caller& c, const DropLine& line) {
  // Half a minute of slack: the door's clock has run on a little by the
  // time it reads the deadline, and the caller keeps whole minutes.
  const int64_t deadline = line.start_utc + c.minutes * 60LL + 30;
  // The time limit is an absolute UTC moment, not a remaining count. With 60 minutes, a door that
  // reads it two seconds after the start finds 60 minutes and 28 seconds left, still 60 whole
  // minutes. The name is converted to UTF-8 whatever character set the caller's terminal is
  // declared to use.
  return Join({"1.0", line.socket ? "socket" : "stdio", line.socket ? Num(line.handle) : "",
               Utf8(c.name), "test-caller-" + Num(c.node), Num(c.columns), Num(c.rows),
               c.ansi ? "Y" : "N", "N", "1.0", UtcText(deadline), c.utf8 ? "UTF-8" : "IBM437",
               "en-US", "ORVANE test kit", "Test Board", "Sysop", "10", Num(c.node), "N"});
}

}  // namespace

// The node changes the name for DORINFO alone: node 12 gives DORINFOC.DEF.
std::string DropFileName(DropFormat format, int node) {
  switch (format) {
    case DropFormat::Door32Sys:
      return "DOOR32.SYS";
    case DropFormat::DoorSys:
      return "DOOR.SYS";
    case DropFormat::DorInfo:
      return std::string("DORINFO") + DorInfoNode(node) + ".DEF";
    case DropFormat::ChainTxt:
      return "CHAIN.TXT";
    case DropFormat::BbsDevDrp:
      return "BBSDEV.DRP";
  }
  return "DOOR32.SYS";
}

// Just DOOR32.SYS and BBSDEV.DRP describe the line; for the other three formats `line` has no
// effect on the text.
std::string DropFileText(DropFormat format, const Caller& caller, const DropLine& line) {
  switch (format) {
    case DropFormat::Door32Sys:
      return Door32(caller, line);
    case DropFormat::DoorSys:
      return DoorSys(caller);
    case DropFormat::DorInfo:
      return DorInfo(caller);
    case DropFormat::ChainTxt:
      return ChainTxt(caller);
    case DropFormat::BbsDevDrp:
      return BbsDev(caller, line);
  }
  return {};
}

}  // namespace orv::testing
