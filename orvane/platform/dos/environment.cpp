#include "orvane/platform/dos/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "orvane/platform/dos/name_services.h"

namespace orv {

Text GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? Text(value) : Text();
}

void SetEnvironment(const char* name, const Text& value) {
  // The 1 replaces a value already set.
  setenv(name, value.Str().c_str(), 1);
}

Text LoginName() {
  KeepNameServicesBuiltIn();
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name && *pw->pw_name) {
    return Text(pw->pw_name);
  }
  const Text logname = GetEnvironment("LOGNAME");
  return logname.Empty() ? Text("Sysop") : logname;
}

}  // namespace orv
