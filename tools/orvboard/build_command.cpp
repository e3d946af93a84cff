// orvboard build SOURCE DIR: the board's binary files from a readable text.
//
//   ; comment (also #), whole lines only: a text value may hold ; and #
//   [config CONFIG.1]          one record; a repeated section appends one more
//   HomePath = ${BOARD}        ${BOARD} is DIR as an absolute path
//   TimeLeftBase = now         (a drop file) the time the board is built
//   LanguagePaths[1] = ${BOARD}
//   @858 = 80 25               raw bytes at an offset of the record, in hex
//   [strings STRS1.1]
//   Records = 200              records in the file (default 200)
//   71 = Press any key to continue
//   [text ORV-LIST.CFG]
//   | a line of the file, written with CR LF
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/orvboard/board_kinds.h"
#include "tools/orvboard/commands.h"
#include "tools/orvboard/field_codec.h"
#include "tools/orvboard/value_text.h"
#include "orvane/util/text.h"
#include "orvane/util/time_text.h"

namespace orv::board {
namespace {

// Limits both the Records value and the entry numbers, and sets the working buffer of a strings
// section: 1000 * 256 = 256000 bytes.
constexpr int kMaxStringRecords = 1000;

struct Output {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Turns source lines into file contents in memory. Line is called once per source line in order,
// then Finish once. The open section collects its data in section_; the next header or Finish
// closes it and appends the data to the output of that file name. Problems are gathered as text in
// errors_, and the outputs are meant for use when that text is empty.
class Builder {
 public:
  Builder(std::string source_name, std::string board)
      : source_name_(std::move(source_name)), board_(std::move(board)), now_(TimeText().Str()) {}

  void Line(int number, std::string_view raw) {
    line_ = number;
    std::string_view line = Trim(raw);
    // This comes before the comment and control byte checks, so a text file line may itself begin
    // with ; or # after its bar.
    if (section_ && section_->kind == Kind::kText && !line.empty() && line.front() == '|') {
      TextLine(line.substr(1));
      return;
    }
    if (line.empty() || line.front() == ';' || line.front() == '#') return;
    for (char c : line) {
      // The cast keeps bytes from 0x80 up, which may be negative as plain char, from counting as
      // control bytes.
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F') {
        const bool long_line = line.size() > 40;
        Error("not board text: control bytes in '" + std::string(line.substr(0, 40)) +
              (long_line ? "'..." : "'") + " (write a byte in a value as \\xNN)");
        return;
      }
    }
    if (line.front() == '[') {
      Header(line);
      return;
    }
    if (!section_) {
      Error("'" + std::string(line) + "' is outside a section; start one with [kind FILE]");
      return;
    }
    if (section_->kind == Kind::kText) {
      Error("a line of a text file starts with '|'");
      return;
    }
    // The first = splits the line, so a value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      Error("expected 'Field = value', got '" + std::string(line) + "'");
      return;
    }
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = line.substr(eq + 1);
    if (!key.empty() && key.front() == '@') {
      std::string error;
      // The section's size is handed over as the limit for the offset. For strings that is the
      // full working buffer, so the highest byte written is noted and compared with Records when
      // the section closes.
      if (!SetRawBytes(key.substr(1), value, section_->bytes.data(),
                       static_cast<int>(section_->bytes.size()), &error)) {
        Error(error);
      } else if (section_->kind == Kind::kStrings) {
        section_->highest_byte = std::max(section_->highest_byte, HighestRaw(key, value));
      }
      return;
    }
    if (section_->kind == Kind::kStrings) {
      StringsLine(key, value);
      return;
    }
    std::string error;
    std::optional<FieldRef> field = FindField(InfoOf(section_->kind).fields, key, &error);
    if (!field) {
      Error(error + " in [" + InfoOf(section_->kind).name + " " + section_->file + "]");
      return;
    }
    // A sample caller's time counted from the moment the board is made, so a
    // freshly built board is never already out of time.
    if (section_->kind == Kind::kDropFile && field->Name() == "TimeLeftBase" &&
        Trim(value) == "now") {
      // The view now points into now_, a member that outlives the SetField call.
      value = now_;
    }
    if (!SetField(*field, value, board_, section_->bytes.data(), &error)) {
      Error(field->Name() + ": " + error);
    }
  }

  void Finish() { Close(); }

  const std::vector<Output>& Outputs() const { return outputs_; }
  const std::string& Errors() const { return errors_; }

 private:
  // One section while its lines are read. The highest_ members exist because Records may come
  // after the entries it limits, so the comparison has to wait for Close. A highest_byte of -1
  // means no raw bytes were given.
  struct Section {
    Kind kind;
    std::string file;
    std::vector<uint8_t> bytes;
    int records = 200;  // strings only
    int highest_entry = 0;
    int highest_entry_line = 0;
    int64_t highest_byte = -1;
    std::string text;
  };

  void Error(const std::string& message) {
    errors_ += source_name_ + ":" + std::to_string(line_) + ": " + ShownBytes(message) + "\n";
  }

  void Header(std::string_view line) {
    // The previous section ends here even when the new header turns out to be wrong; section_ then
    // stays empty.
    Close();
    if (line.back() != ']') {
      Error("a section header is [kind FILE], got '" + std::string(line) + "'");
      return;
    }
    // A lone [ has already failed the test for ], so the line has at least two characters and size
    // - 2 cannot wrap below zero.
    std::string_view inner = Trim(line.substr(1, line.size() - 2));
    size_t blank = inner.find_first_of(" \t");
    std::string kind_name(inner.substr(0, blank));
    // The kind ends at the first blank and the rest is the file name, which may contain blanks
    // itself.
    std::string file(blank == std::string_view::npos ? "" : Trim(inner.substr(blank)));
    std::optional<Kind> kind = KindFromName(kind_name);
    if (!kind) {
      Error("unknown section kind '" + kind_name + "'; one of: " + KindNames(true));
      return;
    }
    if (file.empty()) {
      Error("the section [" + kind_name + "] names no file: write [" + kind_name + " FILE]");
      return;
    }
    std::filesystem::path p(file);
    // Joining the board directory with an absolute name would drop the directory altogether. Whole
    // path parts are compared with .., so a name such as A..B is accepted.
    bool escapes = p.is_absolute();
    for (const auto& part : p) escapes = escapes || part == "..";
    if (escapes) {
      Error("the file '" + file + "' must lie inside the board (a relative name without ..)");
      return;
    }
    Section s;
    s.kind = *kind;
    s.file = file;
    // Strings get the largest size at once, since Records may stand anywhere in the section; Close
    // cuts it down. Fields the source does not mention stay zero.
    int size = *kind == Kind::kStrings ? kMaxStringRecords * 256 : InfoOf(*kind).record_size;
    s.bytes.assign(static_cast<size_t>(size), 0);
    section_ = std::move(s);
  }

  // Gives the offset of the last byte a raw line wrote, counting two hex digits per byte. @858 =
  // 80 25 has 4 digits, so 858 + 2 - 1 = 859. It relies on SetRawBytes having accepted the line
  // first.
  int64_t HighestRaw(std::string_view key, std::string_view value) const {
    int64_t at = 0;
    ParseInteger(key.substr(1), 0, INT32_MAX, &at);
    int64_t count = 0;
    for (char c : value) count += (c != ' ' && c != '\t' && c != '\r');
    return at + count / 2 - 1;
  }

  void StringsLine(std::string_view key, std::string_view value) {
    Section& s = *section_;
    if (key == "Records") {
      int64_t n = 0;
      if (!ParseInteger(value, 0, kMaxStringRecords, &n)) {
        Error("Records: expected a count from 0 to " + std::to_string(kMaxStringRecords));
        return;
      }
      s.records = static_cast<int>(n);
      return;
    }
    int64_t index = 0;
    if (!ParseInteger(key, 1, kMaxStringRecords, &index)) {
      Error("expected an entry number from 1 to " + std::to_string(kMaxStringRecords) +
            " or Records, got '" + std::string(key) + "'");
      return;
    }
    std::string bytes = UnescapeText(Trim(value), board_);
    // Checked before the conversion, because Text would cut the value at 255 without a message.
    if (bytes.size() > 255) {
      Error("entry " + std::to_string(index) + ": text of " + std::to_string(bytes.size()) +
            " characters, an entry holds at most 255");
      return;
    }
    // Entries are numbered from 1: entry 71 starts at 70 * 256 = 17920. Its 256 bytes are the
    // length byte and up to 255 characters, and a repeated number overwrites the earlier text.
    Text(bytes).ToField(s.bytes.data() + (index - 1) * 256, 256);
    if (index > s.highest_entry) {
      s.highest_entry = static_cast<int>(index);
      s.highest_entry_line = line_;
    }
  }

  void TextLine(std::string_view rest) {
    // One blank after the bar is a separator and is dropped; further ones belong to the text.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    section_->text += UnescapeText(rest, board_);
    section_->text += "\r\n";
  }

  void Close() {
    if (!section_) return;
    // The section is moved out and cleared first, so a second Close with no header in between does
    // nothing.
    Section s = std::move(*section_);
    section_.reset();
    if (s.kind == Kind::kStrings) {
      if (s.highest_entry > s.records) {
        int keep = line_;
        // Error takes its line number from line_, so that is switched for a moment to the line of
        // the offending entry.
        line_ = s.highest_entry_line;
        Error("entry " + std::to_string(s.highest_entry) +
              " lies past Records = " + std::to_string(s.records));
        line_ = keep;
      }
      // Offsets start at 0: with 200 records the last valid byte is 51199, and 51200 is already
      // past the end.
      if (s.highest_byte >= static_cast<int64_t>(s.records) * 256) {
        Error("raw bytes of [strings " + s.file +
              "] lie past its Records = " + std::to_string(s.records));
      }
      s.bytes.resize(static_cast<size_t>(s.records) * 256);
    }
    Output& out = OutputFor(s.file);
    if (s.kind == Kind::kText) {
      out.bytes.insert(out.bytes.end(), s.text.begin(), s.text.end());
    } else {
      out.bytes.insert(out.bytes.end(), s.bytes.begin(), s.bytes.end());
    }
  }

  // Finds the output by its exact name or adds an empty one, which is how repeated sections end up
  // in one file. The reference holds until the next output is added, since the vector may then
  // move its elements.
  Output& OutputFor(const std::string& file) {
    for (Output& o : outputs_) {
      if (o.name == file) return o;
    }
    outputs_.push_back(Output{file, {}});
    return outputs_.back();
  }

  std::string source_name_;
  std::string board_;
  std::string now_;  // HH:MM:SS by the kit's clock, read once for the whole board
  int line_ = 0;
  std::optional<Section> section_;
  std::vector<Output> outputs_;
  std::string errors_;
};

// Normalising keeps a trailing slash, and the loop removes it so that ${BOARD}/X has a single one.
// The root directory keeps its slash.
std::string AbsoluteBoard(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// The whole source is parsed before the disk is touched, so a source with errors leaves the
// directory as it was. If a write fails later, the files written before it stay.
bool BuildBoard(const std::string& source_text, const std::string& source_name,
                const std::string& dir, std::string* errors) {
  Builder builder(source_name, AbsoluteBoard(dir));
  std::istringstream in(source_text);
  std::string line;
  int number = 0;
  // The first bad line ends the build: after it, a file that is not board
  // text would give a message for every line.
  while (builder.Errors().empty() && std::getline(in, line)) builder.Line(++number, line);
  // Closing the last section can still add errors, so the check has to follow this call.
  builder.Finish();
  if (!builder.Errors().empty()) {
    *errors = builder.Errors();
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *errors = "cannot create the directory " + dir + ": " + ec.message() + "\n";
    return false;
  }
  for (const Output& out : builder.Outputs()) {
    std::filesystem::path path = std::filesystem::path(dir) / out.name;
    // A name may contain subdirectories, as in a section for SUB/CONFIG.1, and these are made
    // first.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!WriteWholeFile(
            path.string(),
            std::string(reinterpret_cast<const char*>(out.bytes.data()), out.bytes.size()),
            &error)) {
      *errors += error + "\n";
      return false;
    }
  }
  return true;
}

// Returns 2 for a wrong number of arguments and 1 when reading or building fails.
int BuildCommand(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(
        stderr, "orvboard: build: %s\nusage: orvboard build SOURCE DIR\n",
        argc < 2 ? "name the source and the board directory" : "one SOURCE and one DIR, no more");
    return 2;
  }
  const std::string source = argv[0];
  std::string text;
  if (!ReadWholeFile(source, &text)) return 1;
  std::string errors;
  if (!BuildBoard(text, source, argv[1], &errors)) {
    // The errors may run over several lines, so the program's prefix is put on each one.
    for (const std::string& line : SplitLines(errors)) {
      std::fprintf(stderr, "orvboard: %s\n", line.c_str());
    }
    return 1;
  }
  return 0;
}

}  // namespace orv::board
