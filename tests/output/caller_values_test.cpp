// The codes that give a caller's own texts (name, location) put them in as
// they are: a name that looks like a code is never run as one.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/test_kit.h"

namespace orv {
namespace {

TEST(CallerValues, NamesAndPlacesAreNotExpandedAgain) {
  test::StartTestKit();
  Drop().SetGraphicsMode("ANS");
  Drop().SetLocalSession(true);
  Screen().SetMode(25);
  struct Case {
    const char* code;
    const char* value;
  } cases[] = {
      {"@USERNAME@", "@CLS@"},     {"@NAME@", "@X4F@LASTDIR@"}, {"@LOCATION@", "@HANGUP@"},
      {"@USERNAME@", "@PAUSE@ok"}, {"@LOCATION@", "@DELAY@"},
  };
  for (const Case& c : cases) {
    Drop().SetUserName(c.value);
    Drop().SetUserLocation(c.value);
    Session().LineCount = 5;
    Pieces pieces;
    ExpandCodes(Text("<") + c.code + ">", &pieces, true);
    EXPECT_EQ(pieces[0].Str() + pieces[1].Str() + pieces[2].Str(), std::string("<") + c.value + ">")
        << c.code << " " << c.value;
    // "@CLS@" run as a code would have reset the page's line count.
    EXPECT_EQ(Session().LineCount, 5) << c.value;
  }
  ResetKit();
}

}  // namespace
}  // namespace orv
