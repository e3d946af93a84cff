// Every record reader on any bytes: the configuration, the drop file, the
// string base, the call log and the node statistics. A record is read whole
// or not at all, the call log walk ends and lists only what it may, and the
// press-a-key prompt of any string base never asks again and again.
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/drop_file_load.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "lastcall/call_log_walk.h"
#include "lastcall/listing_rows.h"
#include "lastcall/totals.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/console/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

namespace {

using orv::fuzz::WriteBoardFile;

// The record holds the file's first bytes, or is all zero when the file
// holds no whole record.
template <typename Record>
void CheckWholeOrZero(const Record& record, const std::string& bytes) {
  const uint8_t* p = record.Data();
  if (bytes.size() >= static_cast<size_t>(Record::kSize)) {
    FUZZ_CHECK(std::memcmp(p, bytes.data(), Record::kSize) == 0);
  } else {
    for (int i = 0; i < Record::kSize; ++i) FUZZ_CHECK(p[i] == 0);
  }
}

void Configuration(const std::string& bytes) {
  WriteBoardFile("CONFIG.1", bytes);
  orv::LoadSystemConfig();
  CheckWholeOrZero(orv::Config(), bytes);
}

void DropFile(const std::string& bytes) {
  WriteBoardFile("ORVDOOR.1", bytes);
  orv::LoadDropFile();
  CheckWholeOrZero(orv::Drop(), bytes);
}

void StringBase(orv::fuzz::Input& in) {
  // Filled up with empty entries to 200 when asked, so a short input still
  // makes a whole string base.
  const bool whole = (in.Byte() & 1) != 0;
  std::string bytes = in.Rest();
  if (whole && bytes.size() < 200 * 256) bytes.resize(200 * 256, '\0');
  WriteBoardFile("STRS1.1", bytes);
  orv::Drop().SetLanguageNumber(1);
  orv::Drop().SetLocalSession(true);
  orv::Session().ScreenRows = 25;
  orv::Session().SecondsAllowed = 3600;
  orv::Session().TimeLimitOn = false;
  const int result = orv::LoadStringBase();
  FUZZ_CHECK(result == 0 || result == 1);
  for (int16_t i = 1; i <= 200; ++i) FUZZ_CHECK(orv::StringBaseEntry(i).Length() <= 255);
  // One prompt takes one key, whatever its text holds (and one more for a
  // page prompt its line may bring); CR also ends a line read.
  orv::ConsoleInjectKeys("\r\r\r\r");
  orv::PressKeyPrompt();
  FUZZ_CHECK(orv::ConsoleKeyPressed());
}

void CallLog(orv::fuzz::Input& in) {
  const int count = static_cast<int8_t>(in.Byte());
  orv::ListConfig config;
  config.colors = orv::DefaultListColors();
  for (int i = in.Byte() % 4; i > 0; --i) config.hidden.Add(orv::Text(in.Take(in.Byte() % 40)));
  const std::string bytes = in.Rest();
  WriteBoardFile("LASTCALL.DAT", bytes);
  const orv::Text name = orv::Text(orv::fuzz::BoardDir()) + "\\LASTCALL.DAT";
  orv::RecordFile log;
  FUZZ_CHECK(log.Open(name, orv::LastCallerRecord::kSize) == orv::kDosOk);
  orv::CallLogWalk walk(log, name, count, config.hidden);
  orv::LastCallerRecord call;
  const int records = static_cast<int>(bytes.size() / orv::LastCallerRecord::kSize);
  int listed = 0;
  while (walk.Next(&call)) {
    ++listed;
    FUZZ_CHECK(listed <= records);
    FUZZ_CHECK(listed <= (count < 1 ? 1 : count));
    FUZZ_CHECK(!call.Unlisted());
    FUZZ_CHECK(!orv::IsHiddenName(call.UserName(), config.hidden));
    for (const orv::RowPiece& piece : orv::RowPieces(call, config.colors)) {
      FUZZ_CHECK(piece.text.Length() <= 255);
    }
  }
  log.Close();
}

void NodeStats(orv::fuzz::Input& in) {
  const int nodes = 1 + in.Byte() % 3;
  for (int n = 1; n <= 3; ++n) {
    const std::string file = "BBS" + std::to_string(n) + ".DAT";
    if (n <= nodes) {
      WriteBoardFile(file, in.Piece());
    } else {
      orv::fuzz::RemoveBoardFile(file);
    }
  }
  orv::ReadTotals(orv::Text(orv::fuzz::BoardDir()), 1, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool env = setenv("ORVANE", orv::fuzz::BoardDir().c_str(), 1) == 0;
  FUZZ_CHECK(env);
  orv::fuzz::Input in(data, size);
  orv::fuzz::StartKit();
  orv::ResetAnsiState();
  orv::Screen().SetMode(25);
  orv::ClockSetManual(orv::ClockTime{2026, 12, 22, 12, 30, 0, 0});
  while (orv::ConsoleKeyPressed()) orv::ConsoleReadKey();
  const orv::Text home(orv::fuzz::BoardDir());
  orv::Config().SetHomePath(home);
  orv::Config().SetSystemPath(home);
  orv::Config().SetLogPath(home);
  try {
    switch (in.Byte() % 5) {
      case 0:
        Configuration(in.Rest());
        break;
      case 1:
        DropFile(in.Rest());
        break;
      case 2:
        StringBase(in);
        break;
      case 3:
        CallLog(in);
        break;
      default:
        NodeStats(in);
        break;
    }
  } catch (const orv::TerminateSignal&) {
    // A run-time error on a damaged file is a clean stop.
  }
  orv::fuzz::EndRun();
  return 0;
}
