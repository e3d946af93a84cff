#include "orvane/door/print.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <type_traits>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/coded_text.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/door/caller_prompt.h"
#include "orvane/door/caller_screen.h"
#include "orvane/door/screen.h"
#include "orvane/door/session_end.h"
#include "orvane/door/session_info.h"
#include "orvane/door/testing.h"
#include "orvane/door/text_steps.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/lines.h"
#include "orvane/util/strings.h"

namespace orv::print {
namespace {

// Longer than any code's name with its arguments (GOTOXY's are the longest).
constexpr size_t kLongestName = 16;
// ":A" or ":B", up to five digits, "@".
constexpr size_t kLongestSuffix = 8;

bool IsNameChar(char c) {
  const char u = AsciiUpper(c);
  return (u >= 'A' && u <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == ',';
}

// A width suffix at `i`: its length through the closing "@", or 0.
size_t SuffixLength(std::string_view text, size_t i) {
  if (i + 1 >= text.size() || text[i] != ':') return 0;
  const char letter = AsciiUpper(text[i + 1]);
  if (letter != 'A' && letter != 'B') return 0;
  for (size_t j = i + 2; j < text.size() && j < i + kLongestSuffix; ++j) {
    if (text[j] == '@') return j - i + 1;
  }
  return 0;
}

// How many characters from `i` must stay together: a whole code (and the
// width suffix after it), or one character. Errs on the long side: a longer
// unit only moves a cut, a shorter one could break a code.
size_t UnitLength(std::string_view text, size_t i) {
  const size_t n = text.size();
  if (text[i] == ':') {
    const size_t suffix = SuffixLength(text, i);
    return suffix > 0 ? suffix : 1;
  }
  if (text[i] != '@' || i + 1 >= n) return 1;
  auto upper_at = [&](size_t k) { return k < n ? AsciiUpper(text[k]) : '\0'; };
  if (upper_at(i + 1) == 'C' && upper_at(i + 2) == 'L' && upper_at(i + 3) == 'S' && i + 4 < n &&
      text[i + 4] == '@') {
    return 5;
  }
  if (upper_at(i + 1) == 'X') return std::min<size_t>(4, n - i);
  size_t j = i + 1;
  while (j < n && j - i <= kLongestName && IsNameChar(text[j])) ++j;
  size_t length = j - i;
  if (j < n && text[j] == '@' && j > i + 1) ++length;  // the closing "@"
  if (length > 1) length += SuffixLength(text, i + length);
  return length;
}

void AppendToPrompt(std::string& line, std::string_view text, bool door_text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // Only text after the last line break counts as prompt: "Hi\r\nName: " leaves "Name: ".
      line.clear();
      continue;
    }
    // The warning writes the prompt again as door text: nothing else may
    // become a code there.
    if (!door_text && (IsControlByte(c) || c == '@')) c = '?';
    line.push_back(c);
  }
}

std::string& Prompt() {
  static std::string line;
  return line;
}

void WritePieces(std::string_view text) {
  for (std::string_view piece : DoorTextPieces(text)) DoorWrite(Text(piece));
}

// A UTF-8 line already homes after a clear (a terminal of today keeps the
// cursor where it was); on the others the door's clear homes it itself.
void Clear(std::string_view code) {
  DoorWrite(Text(code));
  if (CallerHasAnsi() && !session_info::CurrentCaller().utf8) DoorWrite(Text("\x1b[H"));
}

void WriteStep(const TextStep& step) {
  switch (step.kind) {
    case TextStep::Kind::kText:
      WritePieces(step.text);
      return;
    case TextStep::Kind::kClear:
      Clear(step.text);
      return;
    case TextStep::Kind::kCursor:
      // A terminal without ANSI would show the sequence as text.
      if (CallerHasAnsi()) DoorWrite(Text(step.text));
      return;
    case TextStep::Kind::kAction:
      DoorWrite(Text(step.text));
      return;
    case TextStep::Kind::kPrompt:
      // The kit's own for ANSI callers, with its capture copy.
      if (CallerHasAnsi()) {
        DoorWrite(Text(step.text));
      } else {
        PressKeyPrompt();
      }
      return;
  }
}

// The door text and the argument texts of a formatted Print in order, each
// non-empty stretch once.
template <typename Fn>
void ForEachSegment(const Formatted& f, Fn&& fn) {
  const std::string_view out(f.out.data(), f.out.size());
  size_t at = 0;
  for (const Formatted::Field& field : f.fields) {
    if (field.offset > at) fn(false, out.substr(at, field.offset - at));
    at = field.offset;
    if (field.length > 0) fn(true, std::string_view(f.texts.data() + field.start, field.length));
  }
  if (at < out.size()) fn(false, out.substr(at));
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The door text of one format, looked at once: its stretches between the
// arguments as prepared colours and plain characters, when every stretch is
// nothing else.
class FormatPlan {
 public:
  FormatPlan(std::string_view door, const std::vector<Formatted::Field>& fields) : door_(door) {
    offsets_.reserve(fields.size());
    for (const Formatted::Field& field : fields) offsets_.push_back(field.offset);
    // Every colour first, so the stretches can point at them.
    std::vector<std::pair<size_t, size_t>> cuts;  // stretch: [from, to)
    size_t from = 0;
    for (size_t offset : offsets_) {
      cuts.emplace_back(from, offset);
      from = offset;
    }
    cuts.emplace_back(from, door_.size());
    size_t colours = 0;
    for (size_t i = 0; i + 1 < door_.size(); ++i) colours += door_[i] == '@';
    colours_.reserve(colours);
    stretches_.resize(cuts.size());
    colours_of_.assign(cuts.size() + 1, 0);
    for (size_t k = 0; k < cuts.size() && prepared_; ++k) {
      prepared_ =
          Prepare(std::string_view(door_).substr(cuts[k].first, cuts[k].second - cuts[k].first),
                  &stretches_[k]);
      colours_of_[k + 1] = placed_.size();
    }
    // Each stretch's caller bytes made once, for both kinds of caller.
    char made[CodedText::kMaxBytes];
    for (size_t k = 0; k < stretches_.size() && prepared_; ++k) {
      for (const bool ansi : {false, true}) {
        bytes_[ansi].emplace_back(made, static_cast<size_t>(stretches_[k].CallerBytes(ansi, made)));
      }
    }
  }

  bool Prepared() const { return prepared_; }
  // The same door text with its arguments at the same places.
  bool Fits(const Formatted& f) const {
    if (f.fields.size() != offsets_.size() || f.out.size() != door_.size()) return false;
    if (std::memcmp(f.out.data(), door_.data(), door_.size()) != 0) return false;
    for (size_t i = 0; i < offsets_.size(); ++i) {
      if (f.fields[i].offset != offsets_[i]) return false;
    }
    return true;
  }
  // The door text before argument i (and, at Count(), after the last).
  const CodedText& Stretch(size_t i) const { return stretches_[i]; }
  size_t Count() const { return stretches_.size(); }
  // Stretch i's bytes to a caller with ANSI or without.
  const std::string& Bytes(size_t i, bool ansi) const { return bytes_[ansi][i]; }
  // The colours of stretch i, where each stands in its caller bytes.
  struct PlacedColour {
    const PreparedColour* colour;
    size_t at;  // bytes of the stretch before it, for an ANSI caller
  };
  const PlacedColour* ColoursBegin(size_t i) const { return placed_.data() + colours_of_[i]; }
  const PlacedColour* ColoursEnd(size_t i) const { return placed_.data() + colours_of_[i + 1]; }

 private:
  // Whole colour codes (two hex digits) and characters the local screen
  // draws as glyphs; anything else stays with the expansion.
  bool Prepare(std::string_view text, CodedText* out) {
    if (text.size() > static_cast<size_t>(Text::kMax)) return false;
    out->Clear();
    size_t plain = 0;
    size_t bytes = 0;  // the stretch's caller bytes so far
    for (size_t i = 0; i < text.size();) {
      if (text[i] != '@') {
        ++i;
        continue;
      }
      const bool colour = i + 3 < text.size() && (text[i + 1] == 'X' || text[i + 1] == 'x') &&
                          IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]);
      if (!colour) return false;
      out->Append(text.substr(plain, i - plain));
      bytes += i - plain;
      colours_.emplace_back(Text(text.substr(i, 4)));
      out->Append(colours_.back());
      placed_.push_back({&colours_.back(), bytes});
      bytes += colours_.back().AnsiBytes().size();
      i += 4;
      plain = i;
    }
    out->Append(text.substr(plain));
    return out->Prepared();
  }

  std::string door_;
  std::vector<size_t> offsets_;
  std::vector<PreparedColour> colours_;
  std::vector<PlacedColour> placed_;
  std::vector<size_t> colours_of_;  // stretch i's: [colours_of_[i], colours_of_[i + 1])
  std::vector<CodedText> stretches_;
  std::vector<std::string> bytes_[2];  // [ansi]
  bool prepared_ = true;
};

// The plans of the formats seen, by the format's address: a format is a
// literal in nearly every door; one made at run time is checked by its text.
const FormatPlan& PlanOf(fmt::string_view format, const Formatted& f) {
  constexpr size_t kSlots = 64;
  static std::array<std::unique_ptr<FormatPlan>, kSlots> plans;
  const auto address = reinterpret_cast<uintptr_t>(format.data());
  std::unique_ptr<FormatPlan>& slot = plans[((address >> 3) ^ format.size()) % kSlots];
  if (!slot || !slot->Fits(f)) {
    slot = std::make_unique<FormatPlan>(std::string_view(f.out.data(), f.out.size()), f.fields);
  }
  return *slot;
}

constexpr int kCaptureLimit = 79;

// A caller's text with each control as "?" (ShownControl), sixteen bytes a
// step where there are that many.
void ShowControls(const char* text, size_t n, char* shown) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(31);
  const __m128i del = _mm_set1_epi8(127);
  const __m128i mark = _mm_set1_epi8('?');
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    const __m128i control =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v), _mm_cmpeq_epi8(v, del));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(shown + k),
                     _mm_or_si128(_mm_and_si128(control, mark), _mm_andnot_si128(control, v)));
  }
#endif
  for (; k < n; ++k) shown[k] = ShownControl(text[k]);
}

// The local screen drawn and the caller's screen model set from the line's
// parts: its colours from their parameters, the runs between them at once
// (`end`: where the line end starts, drawn by the caller). `starts`: where
// each stretch's bytes begin in `out`; `model` none where the watch reads
// the bytes itself; `local` false: the model alone.
void DrawParts(const FormatPlan& plan, const size_t* starts, bool ansi, const char* out, size_t end,
               size_t n, bool local, CallerScreen* model) {
  size_t plain = 0;  // the bytes not yet drawn start here
  for (size_t i = 0; ansi && i < plan.Count(); ++i) {
    for (const FormatPlan::PlacedColour* c = plan.ColoursBegin(i); c != plan.ColoursEnd(i); ++c) {
      const size_t start = starts[i] + c->at;
      if (start > plain) {
        if (local) LocalPutRun(out + plain, start - plain);
        if (model) model->Feed(std::string_view(out + plain, start - plain));
      }
      for (int k = 0; k < c->colour->CodeCount(); ++k) {
        const ColourCode& code = c->colour->Code(k);
        if (local) LocalAnsiColour(code);
        if (model) model->SetColour(code.params, code.count);
      }
      plain = start + c->colour->AnsiBytes().size();
    }
  }
  if (local && end > plain) LocalPutRun(out + plain, end - plain);
  if (model && n > plain) model->Feed(std::string_view(out + plain, n - plain));
}

// What the pieces' DoorWrite and DoorWriteText calls would make of the line,
// made at once: the local screen drawn from the parts, the caller's bytes and
// the capture copy gathered, one write of each. False (nothing done) while a
// sequence is open on the local screen: the bytes would go on with it.
bool WritePrepared(const FormatPlan& plan, const Formatted& f, bool line_end) {
  if (!Ansi().AnsiPending.Empty()) return false;
  // Room for the most the line can make; grown, never cut, so a line once
  // warm writes into it straight.
  static thread_local std::string bytes;
  static thread_local std::string copy;
  static thread_local std::vector<size_t> starts;
  starts.resize(plan.Count());
  const size_t most = plan.Count() * CodedText::kMaxBytes + f.texts.size() + 2;
  if (bytes.size() < most) bytes.resize(most);
  char* const out = bytes.data();
  size_t n = 0;
  copy.clear();
  const bool ansi = CallerHasAnsi();
  const bool capture = Drop().CaptureOn();
  for (size_t i = 0; i < plan.Count(); ++i) {
    const CodedText& door = plan.Stretch(i);
    starts[i] = n;
    if (!door.Source().Empty()) {
      const std::string& made = plan.Bytes(i, ansi);
      std::memcpy(out + n, made.data(), made.size());
      n += made.size();
      if (capture) copy += door.CaptureCopy(kCaptureLimit).View();
    }
    if (i == f.fields.size()) break;
    const Formatted::Field& field = f.fields[i];
    if (field.length == 0) continue;
    // DoorWriteText's: each control as "?", drawn as the plain characters it is.
    const char* text = f.texts.data() + field.start;
    char* const shown = out + n;
    ShowControls(text, field.length, shown);
    if (capture) copy.append(shown, field.length);
    n += field.length;
  }
  const size_t end = n;
  if (line_end) {
    out[n++] = '\r';
    out[n++] = '\n';
    if (capture) copy += "\r\n";
  }
  // One piece to the line: the model is set as a byte at a time would set
  // it before that piece went (after the capture copy), so what the send
  // runs, or a failed capture write's end, sees the same model.
  CallerScreen& model = screen::View();
  const bool seen = n <= static_cast<size_t>(Text::kMax) && screen::Watching() && model.AtRest();
  DrawParts(plan, starts.data(), ansi, out, end, n, true, seen && !capture ? &model : nullptr);
  if (line_end) {
    LocalAnsiPut('\r');
    LocalAnsiPut('\n');
    Prompt().clear();
  } else {
    ForEachSegment(
        f, [](bool caller, std::string_view text) { AppendToPrompt(Prompt(), text, !caller); });
  }
  DoorWriteMadeCopy(copy);
  if (seen && capture) DrawParts(plan, starts.data(), ansi, out, end, n, false, &model);
  DoorSendMade(std::string_view(out, n), seen);
  return true;
}

// A format's fields, read once: its door text (the characters between the
// fields, "{{" and "}}" undone) and for each field its argument and options.
// A field of an integer or a text whose options are none, or only a fill, an
// alignment and a width, is written here; any other options go through {fmt}
// for that one argument. Formats with named or nested arguments, or that do
// not read as fields, are left to {fmt} whole.
class FieldPlan {
 public:
  enum class Align : uint8_t { kNone, kLeft, kRight, kCenter };
  struct Field {
    size_t offset;  // into the door text
    int arg;
    bool plain;  // fill, alignment and width at most: written here
    char fill = ' ';
    Align align = Align::kNone;
    int width = 0;
    std::string format;  // "{:...}" for {fmt}
    // A double's options read once, the first time a double comes.
    mutable std::unique_ptr<fmt::formatter<double>> real;
  };

  explicit FieldPlan(std::string_view format) : format_(format) { ok_ = Read(); }

  bool Ok() const { return ok_; }
  bool Is(std::string_view format) const {
    return format.size() == format_.size() &&
           std::memcmp(format.data(), format_.data(), format.size()) == 0;
  }
  std::string_view Door() const { return door_; }
  const std::vector<Field>& Fields() const { return fields_; }
  // The door text's plan, made the first time from a line it made.
  const FormatPlan& Plan(const Formatted& f) const {
    if (!plan_) plan_ = std::make_unique<FormatPlan>(door_, f.fields);
    return *plan_;
  }

 private:
  bool Read() {
    const std::string_view f = format_;
    int next_auto = 0;
    bool manual = false;
    for (size_t i = 0; i < f.size(); ++i) {
      const char c = f[i];
      if (c == '}') {
        if (i + 1 < f.size() && f[i + 1] == '}') {
          door_.push_back('}');
          ++i;
          continue;
        }
        return false;
      }
      if (c != '{') {
        door_.push_back(c);
        continue;
      }
      if (i + 1 < f.size() && f[i + 1] == '{') {
        door_.push_back('{');
        ++i;
        continue;
      }
      const size_t close = f.find('}', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = f.substr(i + 1, close - i - 1);
      if (inside.find('{') != std::string_view::npos) return false;  // a nested argument
      const size_t colon = inside.find(':');
      const std::string_view id = inside.substr(0, colon);
      Field field{door_.size(), 0, false};
      if (id.empty()) {
        if (manual) return false;
        field.arg = next_auto++;
      } else {
        if (next_auto > 0 || id.size() > 3) return false;
        manual = true;
        for (char d : id) {
          if (d < '0' || d > '9') return false;  // a named argument
          field.arg = field.arg * 10 + (d - '0');
        }
      }
      const std::string_view options =
          colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
      field.plain = ReadPlainOptions(options, &field);
      field.format = "{:" + std::string(options) + "}";
      fields_.push_back(std::move(field));
      i = close;
    }
    return true;
  }

  static Align AlignOf(char c) {
    return c == '<'   ? Align::kLeft
           : c == '>' ? Align::kRight
           : c == '^' ? Align::kCenter
                      : Align::kNone;
  }

  // [fill]align, then a width without a leading zero, nothing else.
  static bool ReadPlainOptions(std::string_view options, Field* field) {
    size_t i = 0;
    if (options.size() >= 2 && AlignOf(options[1]) != Align::kNone &&
        static_cast<unsigned char>(options[0]) < 0x80) {
      field->fill = options[0];
      field->align = AlignOf(options[1]);
      i = 2;
    } else if (!options.empty() && AlignOf(options[0]) != Align::kNone) {
      field->align = AlignOf(options[0]);
      i = 1;
    }
    if (i < options.size() && options[i] == '0') return false;  // zero padding
    for (; i < options.size(); ++i) {
      if (options[i] < '0' || options[i] > '9' || field->width > 9999) return false;
      field->width = field->width * 10 + (options[i] - '0');
    }
    return true;
  }

  std::string format_;
  std::string door_;
  std::vector<Field> fields_;
  bool ok_ = false;
  mutable std::unique_ptr<FormatPlan> plan_;
};

const FieldPlan& FieldPlanOf(fmt::string_view format) {
  constexpr size_t kSlots = 64;
  static std::array<std::unique_ptr<FieldPlan>, kSlots> plans;
  const std::string_view text(format.data(), format.size());
  const auto address = reinterpret_cast<uintptr_t>(format.data());
  std::unique_ptr<FieldPlan>& slot = plans[((address >> 3) ^ format.size()) % kSlots];
  if (!slot || !slot->Is(text)) slot = std::make_unique<FieldPlan>(text);
  return *slot;
}

// The characters of an integer or a text, or nothing for any other kind
// of argument ({fmt} formats those).
struct PlainValue {
  bool text = false;
  std::string_view chars;
  char digits[24];  // a sign and 20 digits at most

  bool operator()(int v) { return Number(v); }
  bool operator()(unsigned v) { return Number(v); }
  bool operator()(long long v) { return Number(v); }
  bool operator()(unsigned long long v) { return Number(v); }
  bool operator()(fmt::string_view v) {
    text = true;
    chars = std::string_view(v.data(), v.size());
    return true;
  }
  bool operator()(const char* v) {
    if (v == nullptr) return false;
    text = true;
    chars = v;
    return true;
  }
  template <typename T>
  bool operator()(T) {
    return false;
  }

  template <typename T>
  bool Number(T v) {
    // Digits from the end; the magnitude unsigned, so the lowest value has one.
    using U = std::make_unsigned_t<T>;
    U m = v < 0 ? static_cast<U>(0) - static_cast<U>(v) : static_cast<U>(v);
    char* const end = digits + sizeof digits;
    char* p = end;
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    if (v < 0) *--p = '-';
    chars = std::string_view(p, static_cast<size_t>(end - p));
    return true;
  }
};

bool Ascii(std::string_view s) {
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// One field into f.texts: false when it is not a plain one here.
bool AppendPlain(const FieldPlan::Field& field, fmt::format_args args, Formatted* f) {
  PlainValue value;
  if (!fmt::visit_format_arg(value, args.get(field.arg))) return false;
  const size_t size = value.chars.size();
  const size_t width = static_cast<size_t>(field.width);
  // {fmt} measures a text's width in characters: only ASCII is a byte each.
  if (width > 0 && value.text && !Ascii(value.chars)) return false;
  if (size >= width) {
    f->texts.append(value.chars.data(), value.chars.data() + size);
    return true;
  }
  const size_t padding = width - size;
  using Align = FieldPlan::Align;
  const Align align =
      field.align == Align::kNone ? (value.text ? Align::kLeft : Align::kRight) : field.align;
  const size_t left = align == Align::kLeft ? 0 : align == Align::kRight ? padding : padding / 2;
  const size_t at = f->texts.size();
  f->texts.resize(at + width);
  char* out = f->texts.data() + at;
  std::memset(out, field.fill, left);
  std::memcpy(out + left, value.chars.data(), size);
  std::memset(out + left + size, field.fill, padding - left);
  return true;
}

struct RealValue {
  const fmt::formatter<double>& formatter;
  Formatted* f;
  void operator()(double v) {
    fmt::format_context ctx(fmt::appender(f->texts), fmt::format_args(), {});
    formatter.format(v, ctx);
  }
  template <typename T>
  void operator()(T) {}
};

// A double through its formatter, its options read once.
void AppendReal(const FieldPlan::Field& field,
                const fmt::basic_format_arg<fmt::format_context>& arg, Formatted* f) {
  if (!field.real) {
    auto real = std::make_unique<fmt::formatter<double>>();
    const std::string_view options = std::string_view(field.format).substr(2);  // after "{:"
    fmt::format_parse_context parse(fmt::string_view(options.data(), options.size() - 1));
    real->parse(parse);
    field.real = std::move(real);
  }
  fmt::visit_format_arg(RealValue{*field.real, f}, arg);
}

// The fields formatted from the plan into `f` (cleared first); false, with
// `f` to be made again the whole way, where anything does not fit it.
bool FormatFields(const FieldPlan& plan, fmt::format_args original, Formatted* f) {
  f->Clear();
  const std::string_view door = plan.Door();
  f->out.append(door.data(), door.data() + door.size());
  for (const FieldPlan::Field& field : plan.Fields()) {
    const fmt::basic_format_arg<fmt::format_context> arg = original.get(field.arg);
    if (!arg) return false;
    const size_t start = f->texts.size();
    if (!field.plain || !AppendPlain(field, original, f)) {
      // A door's own type keeps the whole way: its formatter sees all the
      // arguments there.
      if (arg.type() == fmt::detail::type::custom_type) return false;
      if (arg.type() == fmt::detail::type::double_type) {
        AppendReal(field, arg, f);
      } else {
        fmt::vformat_to(fmt::appender(f->texts), field.format, fmt::format_args(&arg, 1));
      }
    }
    f->fields.push_back({field.offset, start, f->texts.size() - start});
  }
  return true;
}

}  // namespace

Capture*& CurrentCapture() {
  thread_local Capture* capture = nullptr;
  return capture;
}

void FormatInto(fmt::string_view format, fmt::format_args original, fmt::format_args wrapped,
                Formatted* formatted) {
  formatted->Clear();
  Capture capture;
  capture.formatted = formatted;
  capture.original = original;
  struct Restore {
    Capture* saved;
    ~Restore() { CurrentCapture() = saved; }
  } restore{CurrentCapture()};
  CurrentCapture() = &capture;
  fmt::vformat_to(fmt::appender(formatted->out), format, wrapped);
}

std::vector<Segment> FormatSegments(fmt::string_view format, fmt::format_args original,
                                    fmt::format_args wrapped) {
  Formatted f;
  FormatInto(format, original, wrapped, &f);
  std::vector<Segment> segments;
  ForEachSegment(f, [&](bool caller, std::string_view text) {
    segments.push_back({caller, std::string(text)});
  });
  return segments;
}

std::vector<std::string_view> DoorTextPieces(std::string_view text, size_t most) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t unit = std::min(UnitLength(text, i), text.size() - i);
    // Cuts fall between units. With `most` 6, "abcd@X0Fef" becomes "abcd" and "@X0Fef". A unit
    // longer than `most` goes out whole, and the second test keeps an empty piece from being made
    // before it.
    if (i + unit - start > most && i > start) {
      pieces.push_back(text.substr(start, i - start));
      start = i;
    }
    i += unit;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string_view> CallerTextPieces(std::string_view text, size_t most) {
  std::vector<std::string_view> pieces;
  // `most` must be above 0, or the loop would not advance.
  for (size_t i = 0; i < text.size(); i += most) pieces.push_back(text.substr(i, most));
  return pieces;
}

void WriteDoorText(std::string_view text) {
  if (session_end::Ended()) return;
  for (const TextStep& step : DoorTextSteps(text)) {
    // A prompt or the hang-up may have ended the session.
    if (session_end::Ended()) return;
    WriteStep(step);
  }
  AppendToPrompt(Prompt(), text, true);
}

void Flush() {
  if (session_end::Ended()) return;
  LinesFlushAll();
  ConsoleFlush();
}

void WriteCallerText(std::string_view text) {
  if (session_end::Ended()) return;
  // DoorWriteText shows each control character as "?".
  for (std::string_view piece : CallerTextPieces(text)) DoorWriteText(Text(piece));
  AppendToPrompt(Prompt(), text, false);
}

void WriteRawText(std::string_view text) {
  if (session_end::Ended()) return;
  for (std::string_view piece : CallerTextPieces(text)) DoorWriteRaw(Text(piece));
  AppendToPrompt(Prompt(), text, false);
}

void VPrint(fmt::string_view format, fmt::format_args original, fmt::format_args wrapped,
            bool line_end) {
  if (session_end::Ended()) return;
  // A Print inside another (a door's own formatter, or a door callback the
  // send runs) gets buffers of its own and goes the plain way: the kept
  // buffers and plans belong to the outer one until it returns.
  static thread_local int depth = 0;
  static thread_local Formatted reused;
  Formatted nested;
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } in;
  Formatted& f = depth == 1 ? reused : nested;
  // The format's fields as read once, where they made the line.
  const FieldPlan* planned = nullptr;
  bool made = false;
  try {
    if (depth == 1) {
      planned = &FieldPlanOf(format);
      try {
        made = planned->Ok() && FormatFields(*planned, original, &f);
      } catch (const fmt::format_error&) {
        made = false;  // the whole way gives its own error
      }
    }
    if (!made) FormatInto(format, original, wrapped, &f);
  } catch (const fmt::format_error& e) {
    WriteCallerText("{bad format}");
    WriteLog(Text("Print: bad format: ") + e.what());
    if (line_end) WriteDoorText("\r\n");
    return;
  }
  if (depth == 1) {
    const FormatPlan& plan = made ? planned->Plan(f) : PlanOf(format, f);
    if (plan.Prepared() && WritePrepared(plan, f, line_end)) return;
  }
  ForEachSegment(f, [](bool caller, std::string_view text) {
    if (caller) {
      WriteCallerText(text);
    } else {
      WriteDoorText(text);
    }
  });
  if (line_end) WriteDoorText("\r\n");
}

const std::string& PromptLine() {
  return Prompt();
}

void ResetForTests() {
  Prompt().clear();
}

}  // namespace orv::print
