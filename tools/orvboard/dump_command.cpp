// orvboard dump FILE [--kind K] [--table]: a board file as the text that
// builds it again, or as a table of one record per line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lastcall/caller_records.h"
#include "tools/orvboard/board_kinds.h"
#include "tools/orvboard/commands.h"
#include "tools/orvboard/field_codec.h"
#include "tools/orvboard/table_view.h"
#include "tools/orvboard/value_text.h"
#include "orvane/util/text.h"

namespace orv::board {
namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tells DumpRecords which kinds stand for one record, which changes how it treats empty files and
// surplus records.
bool SingleRecordKind(Kind kind) {
  return kind != Kind::kLastCall && kind != Kind::kStrings;
}

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
}

// Lists the entries that hold text, numbered from 1, while rebuilding in memory what those lines
// would store. Whatever the file holds beyond that is printed as raw bytes, so data the text form
// can't show is still in the dump.
void DumpStrings(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Rounds down: 600 bytes make 2 entries and leave 88 trailing bytes.
  const int records = static_cast<int>(bytes.size() / 256);
  Print("; " + name + ": " + std::to_string(bytes.size()) + " bytes, " + std::to_string(records) +
        " entries of 256 bytes");
  if (bytes.size() % 256 != 0) {
    Print("; " + std::to_string(bytes.size() % 256) +
          " trailing bytes are not a whole entry and are not read");
  }
  if (records > 0 && records < 150) {
    Print("; fewer than 150 entries: the door stops with run-time error 100 when it loads this");
  }
  Print("[strings " + name + "]");
  // Empty entries are left out of the list, so the count has to be stated for the file's length to
  // be known.
  Print("Records = " + std::to_string(records));
  std::vector<uint8_t> rebuilt(static_cast<size_t>(records) * 256, 0);
  for (int i = 0; i < records; ++i) {
    const uint8_t* record = bytes.data() + static_cast<size_t>(i) * 256;
    Text entry = Text::FromField(record, 256);
    // The skipped entry stays zero in `rebuilt`, so stray bytes in it still come out as raw
    // differences.
    if (entry.Empty()) continue;
    entry.ToField(rebuilt.data() + static_cast<size_t>(i) * 256, 256);
    Print(std::to_string(i + 1) + " = " + EscapeText(entry.View()));
  }
  for (const std::string& l : RawDifferences(bytes.data(), rebuilt.data(), records * 256)) {
    Print(l);
  }
}

// Prints a section for each whole record, with the fields decoded by DumpFields from the table
// that InfoOf gives for the kind.
void DumpRecords(Kind kind, const std::string& name, const std::vector<uint8_t>& bytes) {
  const KindInfo& info = InfoOf(kind);
  const size_t size = static_cast<size_t>(info.record_size);
  size_t records = bytes.size() / size;
  const size_t trailing = bytes.size() % size;
  Print("; " + name + ": " + std::to_string(bytes.size()) + " bytes, " + std::to_string(records) +
        " record(s) of " + std::to_string(size) + " bytes");
  std::vector<uint8_t> padded = bytes;
  // An empty file of a single-record kind is shown as one zeroed record, but an empty call list is
  // simply a list without calls and prints no section. A file with some bytes but less than one
  // record is padded for either kind.
  if (records == 0 && (SingleRecordKind(kind) || !bytes.empty())) {
    Print("; shorter than one record: shown zero-filled; the door reads no record from it");
    padded.resize(size, 0);
    records = 1;
  } else if (trailing != 0) {
    Print("; " + std::to_string(trailing) +
          " trailing bytes are not a whole record and are not read");
  }
  // The note warns the reader only; the loop below still prints the surplus records.
  if (SingleRecordKind(kind) && records > 1) Print("; only the first record is read");
  for (size_t r = 0; r < records; ++r) {
    if (r > 0) Print("");
    Print(std::string("[") + info.name + " " + name + "]");
    for (const std::string& l :
         DumpFields(info.fields, padded.data() + r * size, static_cast<int>(size))) {
      Print(l);
    }
  }
}

int DumpUsage(const std::string& problem) {
  std::fprintf(stderr, "orvboard: dump: %s\nusage: orvboard dump FILE [--kind %s] [--table]\n",
               problem.c_str(), KindNames(false).c_str());
  return 2;
}

}  // namespace

// Settles the options and the kind before it opens the file, so wrong usage mostly returns 2
// without any reading. The kind then picks the table printer, DumpStrings or DumpRecords.
int DumpCommand(int argc, char** argv) {
  std::string file;
  std::optional<Kind> kind;
  bool table = false;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--table") {
      table = true;
    } else if (a == "--kind") {
      if (i + 1 >= argc) return DumpUsage("--kind needs a kind");
      // Stepping `i` here consumes the value, which would otherwise be taken as FILE on the next
      // turn.
      kind = KindFromName(argv[++i]);
      if (!kind || *kind == Kind::kText) {
        return DumpUsage("--kind: unknown kind '" + ShownBytes(argv[i]) + "'");
      }
    } else if (!a.empty() && a[0] == '-') {
      return DumpUsage("unknown option '" + ShownBytes(a) + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return DumpUsage("one FILE at a time, then '" + ShownBytes(a) + "' is one too many");
    }
  }
  if (file.empty()) return DumpUsage("name the file to dump");
  // The file name is consulted only when --kind is absent, so the option wins for a file with a
  // misleading name.
  if (!kind) kind = GuessKind(file);
  if (!kind) {
    std::fprintf(stderr, "orvboard: cannot tell the kind of %s from its name; give --kind (%s)\n",
                 file.c_str(), KindNames(false).c_str());
    return 2;
  }
  std::string data;
  // ReadWholeFile has already printed the reason, so nothing is added here.
  if (!ReadWholeFile(file, &data)) return 1;
  const std::vector<uint8_t> bytes(data.begin(), data.end());
  const std::string name = BaseName(file);
  if (table) {
    if (*kind == Kind::kLastCall) {
      PrintCallTable(bytes);
    } else if (*kind == Kind::kNodeStats) {
      PrintStatsTable(bytes);
    } else {
      std::fprintf(stderr, "orvboard: dump: --table is for LASTCALL.DAT and BBS<n>.DAT\n");
      return 2;
    }
    return 0;
  }
  if (*kind == Kind::kStrings) {
    DumpStrings(name, bytes);
  } else {
    DumpRecords(*kind, name, bytes);
  }
  return 0;
}

}  // namespace orv::board
