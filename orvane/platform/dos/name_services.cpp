#include "orvane/platform/dos/name_services.h"

#include <nss.h>
#include <sys/auxv.h>

#include <sstream>

#include "orvane/platform/dos/small_file.h"

namespace orv {
namespace {

bool BuiltIn(const std::string& service) {
  return service == "files" || service == "dns";
}

}  // namespace

std::string BuiltInServices(const std::string& conf, const std::string& database,
                            const std::string& fallback) {
  std::istringstream lines(conf);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream name(line.substr(0, colon));
    std::string db;
    if (!(name >> db) || db != database) continue;
    // The first line of a database counts, as for the C library.
    std::istringstream words(line.substr(colon + 1));
    std::string kept;
    bool keeping = false;
    for (std::string word; words >> word;) {
      // An action item may hold blanks: "[ NOTFOUND = return ]".
      if (word[0] == '[') {
        while (word.back() != ']') {
          std::string more;
          if (!(words >> more)) break;
          word += more;
        }
        if (keeping) kept += " " + word;
        continue;
      }
      keeping = BuiltIn(word);
      if (keeping) kept += (kept.empty() ? "" : " ") + word;
    }
    return kept.empty() ? fallback : kept;
  }
  return fallback;
}

void KeepNameServicesBuiltIn() {
  // A static program has no interpreter: the auxiliary vector gives no base.
  static const bool done = [] {
    if (getauxval(AT_BASE) != 0) return true;
    std::string conf, why;
    if (!ReadSmallFile("/etc/nsswitch.conf", 64 * 1024, &conf, &why)) conf.clear();
    // The C library's own choice for a file without the line.
    __nss_configure_lookup("hosts",
                           BuiltInServices(conf, "hosts", "dns [!UNAVAIL=return] files").c_str());
    __nss_configure_lookup("passwd", BuiltInServices(conf, "passwd", "files").c_str());
    return true;
  }();
  (void)done;
}

}  // namespace orv
