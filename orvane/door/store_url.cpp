#include "orvane/door/store_url.h"

#include <cctype>

#include "orvane/door/store_db.h"

namespace orv::store_db {
namespace {

struct Parts {
  size_t user = 0;   // where the user starts (after "://")
  size_t at = 0;     // the '@' after the user's part, or npos
  size_t query = 0;  // the '?', or the end
};

// The '@' is looked for up to the query: a password with a '/' in it is
// still taken for one.
Parts Split(std::string_view url) {
  Parts p;
  const size_t scheme = url.find("://");
  p.user = scheme == std::string_view::npos ? 0 : scheme + 3;
  p.query = url.find('?', p.user);
  if (p.query == std::string_view::npos) p.query = url.size();
  p.at = url.substr(0, p.query).rfind('@');
  if (p.at != std::string_view::npos && p.at < p.user) p.at = std::string_view::npos;
  return p;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A parameter's name as libpq reads it: %XX decoded.
std::string Decoded(std::string_view word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size() && Hex(word[i + 1]) >= 0 && Hex(word[i + 2]) >= 0) {
      out += static_cast<char>(Hex(word[i + 1]) * 16 + Hex(word[i + 2]));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

bool IsPasswordParameter(std::string_view parameter) {
  return Decoded(parameter.substr(0, parameter.find('='))) == "password";
}

}  // namespace

std::string Shown(std::string_view where) {
  if (!IsServerUrl(where)) return std::string(where);
  const Parts p = Split(where);
  std::string shown(where.substr(0, p.user));
  if (p.at != std::string_view::npos) {
    const std::string_view user = where.substr(p.user, p.at - p.user);
    shown += user.substr(0, user.find(':'));
    shown += where.substr(p.at, p.query - p.at);
  } else {
    shown += where.substr(p.user, p.query - p.user);
  }
  if (p.query >= where.size()) return shown;
  // The parameters but a password, in their order.
  char separator = '?';
  std::string_view rest = where.substr(p.query + 1);
  while (!rest.empty()) {
    const size_t end = rest.find('&');
    const std::string_view parameter = rest.substr(0, end);
    if (!IsPasswordParameter(parameter) && !parameter.empty()) {
      shown += separator;
      shown += parameter;
      separator = '&';
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return shown;
}

bool HasPassword(std::string_view url) {
  const Parts p = Split(url);
  if (p.at != std::string_view::npos &&
      url.substr(p.user, p.at - p.user).find(':') != std::string_view::npos)
    return true;
  if (p.query >= url.size()) return false;
  std::string_view rest = url.substr(p.query + 1);
  for (;;) {
    const size_t end = rest.find('&');
    if (IsPasswordParameter(rest.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace orv::store_db
