// The platform's settings read from the environment: ORVANE_COM<n> and
// ORVANE_CLOCK take any value and either take it or say no, never crash; a
// line setting taken names what its kind needs.
#include <string>

#include "orvane/platform/line/line_setting.h"
#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::Input in(data, size);
  const std::string line_value = in.Piece();
  const std::string clock_value = in.Rest();

  orv::LineSetting setting;
  std::string why;
  if (orv::ParseLineSetting(line_value, &setting, &why)) {
    switch (setting.kind) {
      case orv::LineKind::kFd:
        FUZZ_CHECK(setting.fd >= 0);
        break;
      case orv::LineKind::kTty:
        FUZZ_CHECK(!setting.path.empty());
        break;
      case orv::LineKind::kTcp:
        FUZZ_CHECK(!setting.host.empty() && !setting.port.empty());
        break;
      case orv::LineKind::kStdio:
        break;
    }
  } else {
    FUZZ_CHECK(!why.empty());
  }

  if (orv::ClockConfigure(clock_value)) {
    const orv::ClockTime t = orv::ClockNow();
    FUZZ_CHECK(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    FUZZ_CHECK(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
    FUZZ_CHECK(t.second >= 0 && t.second <= 59);
    FUZZ_CHECK(orv::ClockSpeed() > 0);
  }
  orv::ClockReset();
  return 0;
}
