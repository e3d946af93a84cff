#include "orvane/platform/dos/name_services.h"

#include <nss.h>
#include <sys/auxv.h>

#include <algorithm>
#include <string_view>

#include "orvane/platform/dos/small_file.h"

namespace orv {
namespace {

bool BuiltIn(std::string_view service) {
  return service == "files" || service == "dns";
}

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The next word of `*rest` (blanks between words), taken off it; an action
// item in brackets is one word, blanks inside it left out, as the C library
// reads "[ NOTFOUND = return ]".
std::string NextWord(std::string_view* rest) {
  size_t i = 0;
  while (i < rest->size() && Blank((*rest)[i])) ++i;
  std::string word;
  const bool bracket = i < rest->size() && (*rest)[i] == '[';
  for (; i < rest->size(); ++i) {
    const char c = (*rest)[i];
    if (Blank(c)) {
      if (!bracket) break;
      continue;
    }
    word += c;
    if (bracket && c == ']') {
      ++i;
      break;
    }
  }
  rest->remove_prefix(i);
  return word;
}

}  // namespace

std::string BuiltInServices(const std::string& conf, const std::string& database,
                            const std::string& fallback) {
  std::string_view text = conf;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    if (NextWord(&name) != database || !NextWord(&name).empty()) continue;
    // The first line of a database counts, as for the C library.
    std::string_view rest = line.substr(colon + 1);
    std::string kept;
    bool keeping = false;
    for (std::string word; !(word = NextWord(&rest)).empty();) {
      if (word[0] == '[') {
        // A broken item ends what is read of the line.
        if (word.back() != ']') break;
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
