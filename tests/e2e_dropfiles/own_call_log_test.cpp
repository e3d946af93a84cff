// lastcall on another board's drop file keeps its own call log and node
// statistics in the door's directory: each caller recorded, then listed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "lastcall/caller_records.h"
#include "tests/e2e_dropfiles/dropfile_fixture.h"
#include "tests/support/file_size_limit.h"

namespace orv::test {
namespace {

// The division drops a cut-off tail: 400 bytes of 170-byte records give two calls, not an error. A
// test that must notice a partial record has to check the file's size or bytes itself.
std::vector<LastCallerRecord> LogIn(const std::string& dir) {
  const std::string bytes = ReadFile(dir + "/LASTCALL.DAT");
  std::vector<LastCallerRecord> calls(bytes.size() / LastCallerRecord::kSize);
  for (size_t i = 0; i < calls.size(); ++i) {
    std::memcpy(calls[i].Data(), bytes.data() + i * LastCallerRecord::kSize,
                LastCallerRecord::kSize);
  }
  return calls;
}

// Reads one node's own statistics file, BBS1.DAT for node 1. A file that is not exactly one record
// long gives -1, which no expected count equals, so a torn or padded file fails the caller's
// check.
int NodeCalls(const std::string& dir, int node) {
  const std::string bytes = ReadFile(dir + "/BBS" + std::to_string(node) + ".DAT");
  if (bytes.size() != static_cast<size_t>(NodeStatsRecord::kSize)) return -1;
  NodeStatsRecord r;
  std::memcpy(r.Data(), bytes.data(), bytes.size());
  return r.Calls();
}

// The reference stays good after the return because the table in Formats() is static. An unknown
// name throws, so a misspelt file ends the test instead of picking another format.
const Format& FormatOf(const std::string& file) {
  for (const Format& f : Formats()) {
    if (file == f.file) return f;
  }
  throw std::runtime_error(file);
}

// One run of the listing for the caller of `file` (with `edits` over the
// sample's remote line) on a socket pair; the caller's bytes in `got`.
RunResult RunCaller(const DoorDir& door, const std::string& file, std::vector<Edit> edits,
                    std::vector<std::string> args, std::string* got,
                    const std::string& clock = "2026-12-22T12:00:00") {
  const Format& f = FormatOf(file);
  SocketPair pair;
  // Edited applies the edits in order, so the format's own go in front and a test's edit of the
  // same line wins. For DOOR32.SYS, {7, "one"} becomes {2, "{fd}"}, {7, "one"}.
  for (const Edit& e : f.remote) edits.insert(edits.begin(), e);
  WriteFile(door.dir + "/" + f.file, Edited(f.file, edits, pair.door));
  // Run returns only when the door has ended, so the caller's key has to be waiting in the socket
  // before the door starts.
  pair.Send("x");
  std::map<std::string, std::string> env = LineEnv(f, pair);
  // Options lays these settings over its defaults, so this clock replaces the fixed one there and
  // sets the login time a test expects.
  env["ORVANE_CLOCK"] = clock;
  args.insert(args.begin(), {"--dropfile", f.file});
  const RunResult r = door.Run(ORV_LASTCALL_BIN, args, env, {pair.door});
  // The door's process has its own copy of this descriptor. With this one closed too, the caller's
  // end reads what is still buffered and then end of file.
  close(pair.door);
  *got = pair.Receive();
  return r;
}

TEST(OwnCallLog, EachFormatsCallerIsRecordedThenListed) {
  struct Case {
    const char* file;
    const char* name;
    const char* location;
  };
  // The two formats differ in what reaches the record: the DOOR32.SYS caller is logged with an
  // empty location, the DOOR.SYS caller with a city.
  for (const Case& c : {Case{"DOOR32.SYS", "kimt", ""}, Case{"DOOR.SYS", "kimt", "ST. PAUL, MN"}}) {
    SCOPED_TRACE(c.file);
    DoorDir door;  // no LASTCALL.DAT, no BBS1.DAT: both made
    std::string got;
    const RunResult r = RunCaller(door, c.file, {}, {}, &got);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Starting without a log is the normal first run here, so the door must not complain of a
    // missing file.
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    const auto calls = LogIn(door.dir);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].UserName(), Text(c.name));
    EXPECT_EQ(calls[0].Location(), Text(c.location));
    EXPECT_EQ(calls[0].Node(), 1);
    EXPECT_EQ(calls[0].LoginTime(), Text("12:00"));
    EXPECT_EQ(NodeCalls(door.dir, 1), 1);
    // The new call is the listing's row, and the footer counts it.
    EXPECT_NE(got.find(std::string(c.name) + "            "), std::string::npos) << got;
    EXPECT_NE(got.find("12:00   "), std::string::npos) << got;
    EXPECT_NE(got.find(" Calls:    1 "), std::string::npos) << got;

    // orvboard reads the log as a board's.
    RunOptions o;
    o.args = {"dump", door.dir + "/LASTCALL.DAT"};
    const RunResult dump = RunProgram(ORV_ORVBOARD_BIN, o);
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    // Both cases log the same name, so it is written out here; a case with another name would need
    // c.name.
    EXPECT_NE(dump.out.find("UserName = kimt"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("1 record(s) of 170 bytes"), std::string::npos) << dump.out;
  }
}

TEST(OwnCallLog, TwoRunsListTwoCallsNewestFirst) {
  DoorDir door;
  std::string got;
  // Both runs share one directory, so the second adds to the first's log. Each run overwrites
  // `got`, which ends up holding only the second listing.
  RunCaller(door, "DOOR32.SYS", {{7, "firstcaller"}}, {}, &got, "2026-12-22T12:00:00");
  const RunResult r =
      RunCaller(door, "DOOR32.SYS", {{7, "secondcaller"}}, {}, &got, "2026-12-22T12:30:00");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const size_t second = got.find("secondcaller");
  const size_t first = got.find("firstcaller");
  ASSERT_NE(second, std::string::npos) << got;
  ASSERT_NE(first, std::string::npos) << got;
  // A smaller offset was sent earlier, so the newer call stands above the older. The file runs the
  // other way: records are appended, and index 1 is the 12:30 call.
  EXPECT_LT(second, first);
  EXPECT_EQ(LogIn(door.dir).size(), 2u);
  EXPECT_EQ(LogIn(door.dir)[1].LoginTime(), Text("12:30"));
  EXPECT_EQ(NodeCalls(door.dir, 1), 2);
}

// --record anywhere among the options is the door's own: never the node
// (argument 1) nor the count (argument 2). The caller gets no byte of text:
// on a DOOR32.SYS socket only the telnet offer the line sends as it opens.
TEST(OwnCallLog, RecordOnlyRecordsAndShowsTheCallerNothing) {
  // The three placings have one, two and three arguments, so the size in the trace tells them
  // apart. Each must still record one call on node 1.
  const std::vector<std::vector<std::string>> placings = {
      {"--record"}, {"1", "--record"}, {"--record", "1", "5"}};
  for (const char* file : {"DOOR32.SYS", "DOOR.SYS"}) {
    for (const auto& args : placings) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(args.size()));
      DoorDir door;
      std::string got;
      const RunResult r = RunCaller(door, file, {}, args, &got);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      // The six bytes are telnet's WILL ECHO and WILL SUPPRESS-GO-AHEAD. DOOR.SYS is not a telnet
      // format in the table, so its caller must receive nothing at all.
      EXPECT_EQ(got, FormatOf(file).telnet ? "\xFF\xFB\x01\xFF\xFB\x03" : "");
      EXPECT_EQ(r.out, "");
      const auto calls = LogIn(door.dir);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].UserName(), Text("kimt"));
      EXPECT_EQ(NodeCalls(door.dir, 1), 1);
    }
  }
}

// With no drop file there is no caller to log, so even an explicit --record must create neither
// file and say so on the error output.
TEST(OwnCallLog, ALocalTryOutRecordsNothing) {
  DoorDir door;
  const RunResult r = door.Run(ORV_LASTCALL_BIN, {"--local", "--record"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("records nothing"), std::string::npos) << r.err;
  EXPECT_FALSE(PathExists(door.dir + "/LASTCALL.DAT"));
  EXPECT_FALSE(PathExists(door.dir + "/BBS1.DAT"));
}

// On an ORVANE board the board writes its call log: the door adds nothing.
TEST(OwnCallLog, AnOrvaneBoardsFilesAreLeftToTheBoard) {
  DoorDir door;
  RunOptions build;
  build.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", door.dir};
  ASSERT_EQ(RunProgram(ORV_ORVBOARD_BIN, build).exit_code, 0);
  // Both files are kept before any door runs and compared after each run, so a write by either run
  // shows. ORVANE names this same directory, which is what makes it a board's.
  const std::string log = ReadFile(door.dir + "/LASTCALL.DAT");
  const std::string stats = ReadFile(door.dir + "/BBS1.DAT");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"1"}, {"1", "--record"}}) {
    SCOPED_TRACE(args.size());
    SocketPair pair;
    WriteFile(door.dir + "/DOOR32.SYS", Edited("DOOR32.SYS", {{2, "{fd}"}}, pair.door));
    pair.Send("x");
    std::vector<std::string> all = {"--dropfile", "DOOR32.SYS"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = door.Run(ORV_LASTCALL_BIN, all, {{"ORVANE", door.dir}}, {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(door.dir + "/LASTCALL.DAT"), log);
    EXPECT_EQ(ReadFile(door.dir + "/BBS1.DAT"), stats);
  }
}

TEST(OwnCallLog, AFullDiskLeavesTheLogWhole) {
  DoorDir door;
  std::string got;
  RunCaller(door, "DOOR32.SYS", {{7, "one"}}, {"--record"}, &got);
  RunCaller(door, "DOOR32.SYS", {{7, "two"}}, {"--record"}, &got);
  const std::string before = ReadFile(door.dir + "/LASTCALL.DAT");
  // Two records are 340 bytes, so the limit below is 400, while a third record would need 510.
  ASSERT_EQ(before.size(), 2u * LastCallerRecord::kSize);
  RunResult r;
  {
    // Room for 60 bytes more than the two records: the third is cut short.
    FileSizeLimit full(before.size() + 60);
    r = RunCaller(door, "DOOR32.SYS", {{7, "three"}}, {}, &got);
  }
  EXPECT_NE(r.err.find("LASTCALL.DAT: the call was not recorded"), std::string::npos) << r.err;
  // Compared byte for byte, because up to 60 bytes of the third record could fit under the limit
  // and LogIn would round such a fragment away.
  EXPECT_EQ(ReadFile(door.dir + "/LASTCALL.DAT"), before);
  // The listing still runs, on the calls the log holds.
  EXPECT_NE(got.find("two"), std::string::npos) << got;
  EXPECT_EQ(got.find("three"), std::string::npos) << got;
}

// Each door has its drop file in a subdirectory of its own, but all run in the same directory and
// so append to one LASTCALL.DAT at the same time.
TEST(OwnCallLog, EightDoorsOnEightNodesLeaveEightWholeRecords) {
  constexpr int kNodes = 8;
  DoorDir door;
  std::vector<std::unique_ptr<SocketPair>> pairs;
  std::vector<std::thread> doors;
  // Sized before any thread starts: each door writes only its own slot, and the vector never moves
  // under them.
  std::vector<RunResult> results(kNodes);
  for (int n = 1; n <= kNodes; ++n) {
    auto pair = std::make_unique<SocketPair>();
    const std::string sub = "n" + std::to_string(n);
    std::filesystem::create_directory(door.dir + "/" + sub);
    const std::string name = "caller" + std::to_string(n);
    const std::string node = std::to_string(n);
    // An Edit holds bare pointers, so `name` and `node` must outlive this call; Edited copies
    // their text.
    WriteFile(
        door.dir + "/" + sub + "/DOOR32.SYS",
        Edited("DOOR32.SYS", {{2, "{fd}"}, {7, name.c_str()}, {11, node.c_str()}}, pair->door));
    pair->Send("x");
    RunOptions o = door.Options({"--dropfile", sub + "/DOOR32.SYS"}, {}, {pair->door});
    // One dump file per node, such as screen.dump3, keeps the doors from writing over each
    // other's.
    o.env["ORVANE_SCREEN_DUMP"] = door.dump + node;
    // `o` and `n` are captured by copy because the thread outlives this turn of the loop.
    doors.emplace_back([o, n, &results] { results[n - 1] = RunProgram(ORV_LASTCALL_BIN, o); });
    pairs.push_back(std::move(pair));
  }
  // Each caller reads, so no door waits on a full line.
  std::vector<std::thread> readers;
  for (auto& pair : pairs) {
    readers.emplace_back([p = pair.get()] { p->Receive(3000); });
  }
  for (auto& t : doors) t.join();
  for (auto& t : readers) t.join();
  for (int n = 1; n <= kNodes; ++n) {
    EXPECT_EQ(results[n - 1].exit_code, 0) << n << ": " << results[n - 1].err;
    EXPECT_EQ(NodeCalls(door.dir, n), 1) << n;
  }
  // Eight records of 170 bytes make 1360; a lost or partial one changes the size.
  EXPECT_EQ(ReadFile(door.dir + "/LASTCALL.DAT").size(),
            static_cast<size_t>(kNodes * LastCallerRecord::kSize));
  std::set<std::string> seen;
  for (const LastCallerRecord& c : LogIn(door.dir)) {
    // Name and node come from the same record, so one mixed from two doors' writes would not
    // agree. The order of the records is left open.
    EXPECT_EQ(c.UserName(), Text("caller" + std::to_string(c.Node()))) << "a whole record";
    seen.insert(c.UserName().Str());
  }
  // Eight different names rule out one call logged twice in place of another, which the size alone
  // would not show.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes));
}

}  // namespace
}  // namespace orv::test
