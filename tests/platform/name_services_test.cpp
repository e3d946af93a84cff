// A wholly static program looks names up only through the services inside
// the C library: what is kept of each nsswitch.conf line.
#include "orvane/platform/dos/name_services.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Runs a table of nsswitch.conf texts through BuiltInServices and compares what is kept of one
// database's line. A dropped service takes the action behind it along, while an action behind a
// kept service stays, written without inner blanks. The fallback comes back when the database has
// no line or nothing on it is kept.
TEST(NameServices, KeepsTheBuiltInServicesInTheirOrderWithTheirActions) {
  struct Case {
    const char* conf;
    const char* database;
    const char* kept;
  };
  const char* const fallback = "FALLBACK";
  // Of two lines for one database the first counts, and the name must match whole: "hostsx:" is
  // not "hosts:".
  const Case cases[] = {
      {"hosts: files dns\n", "hosts", "files dns"},
      {"hosts:          files mdns4_minimal [NOTFOUND=return] dns myhostname\n", "hosts",
       "files dns"},
      {"hosts: dns [!UNAVAIL=return] files\n", "hosts", "dns [!UNAVAIL=return] files"},
      {"hosts: files [ NOTFOUND = return ] resolve [!UNAVAIL=return] dns\n", "hosts",
       "files [NOTFOUND=return] dns"},
      {"passwd: files systemd\nhosts: files dns\n", "passwd", "files"},
      {"passwd:\tcompat systemd\n", "passwd", fallback},
      {"hosts: resolve mdns\n", "hosts", fallback},
      {"# hosts: mdns\nhosts: files # dns\n", "hosts", "files"},
      {"hostsx: dns\nhosts: files\n", "hosts", "files"},
      {"hosts: dns\nhosts: files\n", "hosts", "dns"},
      {"networks: files\n", "hosts", fallback},
      {"", "hosts", fallback},
      {"hosts files dns\nhosts: [broken", "hosts", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    EXPECT_EQ(BuiltInServices(c.conf, c.database, fallback), c.kept);
  }
}

}  // namespace
}  // namespace orv
