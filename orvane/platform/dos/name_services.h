// Name lookups (host names of a tcp: line, the sysop's account) in a program
// linked wholly static: only the services inside the C library itself.
#pragma once

#include <string>

namespace orv {

// The services of `database` in nsswitch.conf text `conf` that the C library
// has inside ("files", "dns"), each with the [status=action] items after it,
// in the file's order; `fallback` when the line names none of them or there
// is no line.
std::string BuiltInServices(const std::string& conf, const std::string& database,
                            const std::string& fallback);

// In a program without the dynamic linker, makes the host and account lookups
// use only the built-in services: a service module (mdns, systemd, ...) would
// be loaded into a static program with a C library of its own, which can
// crash it; a name only such a service knows is then not found, and the
// caller of the lookup says so. Once per run; nothing in a dynamic program.
void KeepNameServicesBuiltIn();

}  // namespace orv
