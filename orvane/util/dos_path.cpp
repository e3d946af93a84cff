#include "orvane/util/dos_path.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orv {
namespace {

// The case-blind lookups of a start mostly ask the same directory (the
// board's) for several names, some of them missing: one read of the
// directory serves them all while the directory is unchanged. A directory's
// modification time is as coarse as the kernel's clock tick, so a listing
// read within kRacyNs of its last change could miss a name added in the same
// tick: such a listing serves only for kRacyNs, then the directory is read
// again.
constexpr int64_t kRacyNs = 20'000'000;
constexpr size_t kMostListings = 4;

struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  int64_t trusted_until = 0;  // monotonic ns; 0: as long as it is unchanged
  int64_t used = 0;
  std::vector<std::string> names;  // in the directory's own order
};

std::vector<Listing>& Listings() {
  static std::vector<Listing> listings;
  return listings;
}

int64_t Nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t NsOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Trust for a listing whose directory was last changed at `mtime`.
int64_t TrustFor(const timespec& mtime) {
  const int64_t now = Nanoseconds(CLOCK_REALTIME);
  return NsOf(mtime) + kRacyNs < now ? 0 : Nanoseconds(CLOCK_MONOTONIC) + kRacyNs;
}

// The listing of the directory `dir` whose status is `st`, read afresh when
// none is kept or the kept one may be stale; null when it cannot be read.
const Listing* ListingOf(const std::string& dir, const struct stat& st) {
  std::vector<Listing>& all = Listings();
  const int64_t now = Nanoseconds(CLOCK_MONOTONIC);
  Listing* slot = nullptr;
  for (Listing& l : all) {
    if (l.dev != st.st_dev || l.ino != st.st_ino) continue;
    if (SameTime(l.mtime, st.st_mtim) && (l.trusted_until == 0 || now < l.trusted_until)) {
      l.used = now;
      return &l;
    }
    slot = &l;
    break;
  }
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (slot == nullptr) {
    if (all.size() < kMostListings) {
      slot = &all.emplace_back();
    } else {
      slot = &all[0];
      for (Listing& l : all) {
        if (l.used < slot->used) slot = &l;
      }
    }
  }
  slot->dev = st.st_dev;
  slot->ino = st.st_ino;
  slot->mtime = st.st_mtim;
  slot->trusted_until = TrustFor(st.st_mtim);
  slot->used = now;
  slot->names.clear();
  // Read straight, with a buffer on the stack: a directory stream would take
  // 32 KiB of heap for a start that reads a board directory once.
  alignas(8) char buf[4096];
  long n = 0;
  while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      unsigned short length = 0;
      std::memcpy(&length, buf + at + 16, sizeof length);
      slot->names.emplace_back(buf + at + 19);
      at += length;
    }
  }
  close(fd);
  if (n < 0) slot->mtime = timespec{};  // read again next time
  return slot;
}

// The first entry of the listing whose name equals `name` without regard to
// case; empty when there is none.
std::string FindCaseless(const std::string& dir, const struct stat& st, const std::string& name) {
  const Listing* l = ListingOf(dir.empty() ? "." : dir, st);
  if (l == nullptr) return {};
  for (const std::string& entry : l->names) {
    if (strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
  }
  return {};
}

// The directory status a listing is kept under: through a link, the target's.
bool DirectoryStatus(const std::string& dir, struct stat* st) {
  const char* path = dir.empty() ? "." : dir.c_str();
  if (lstat(path, st) != 0) return false;
  if (S_ISLNK(st->st_mode) && stat(path, st) != 0) return false;
  return S_ISDIR(st->st_mode);
}

}  // namespace

std::string DosPathAsWritten(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string root;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    char letter = static_cast<char>(path[0] & ~0x20);
    char var[] = "ORVANE_DRIVE_X";
    var[sizeof var - 2] = letter;
    const char* mapped = std::getenv(var);
    root = (mapped != nullptr && *mapped != '\0') ? mapped : "/";
    if (root.back() != '/') root += '/';
    path.erase(0, 2);
    while (!path.empty() && path[0] == '/') path.erase(0, 1);
  } else if (!path.empty() && path[0] == '/') {
    root = "/";
    path.erase(0, 1);
  }
  // Empty components go; a slash at the end stays.
  std::string result = root;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) {
      result.append(path, pos, slash - pos);
      if (slash < path.size()) result += '/';
    }
    pos = slash + 1;
  }
  return result;
}

// Most names exist as written: one lstat. Otherwise the directory part is
// resolved first, then the last name looked up in it.
std::string ResolveWrittenPath(const std::string& written, bool* found, struct stat* st) {
  st->st_mode = 0;
  if (written.empty()) {
    *found = false;
    return written;
  }
  if (lstat(written.c_str(), st) == 0) {
    *found = true;
    return written;
  }
  st->st_mode = 0;
  // The last component and the directory before it ("" for a bare name).
  size_t end = written.size();
  const bool dir_slash = written.back() == '/';
  if (dir_slash) --end;
  const size_t cut = written.rfind('/', end == 0 ? 0 : end - 1);
  const std::string part =
      written.substr(cut == std::string::npos ? 0 : cut + 1,
                     end - (cut == std::string::npos ? 0 : cut + 1));
  std::string dir = cut == std::string::npos ? std::string() : written.substr(0, cut + 1);
  if (part.empty()) {  // the root itself
    *found = false;
    return written;
  }
  bool dir_found = false;
  struct stat dir_st {};
  if (dir.size() > 1) {
    dir = ResolveWrittenPath(dir.substr(0, dir.size() - 1), &dir_found, &dir_st) + "/";
  }
  // The lookup above looked at the directory already, unless it is a link.
  dir_found = dir_found && S_ISDIR(dir_st.st_mode);
  std::string result = dir + part;
  *found = false;
  if (part != "." && part != "..") {
    if (result != written && lstat(result.c_str(), st) == 0) {
      *found = true;
    } else {
      st->st_mode = 0;
      if (dir_found || DirectoryStatus(dir, &dir_st)) {
        const std::string match = FindCaseless(dir, dir_st, part);
        if (!match.empty()) {
          result = dir + match;
          *found = true;
        }
      }
    }
  }
  if (dir_slash) result += '/';
  return result;
}

std::string DosPathToLinux(std::string_view dos_path) {
  bool found = false;
  struct stat st {};
  return ResolveWrittenPath(DosPathAsWritten(dos_path), &found, &st);
}

void NoteDosPathCreated(const std::string& path) {
  const size_t cut = path.rfind('/');
  const std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty() || Listings().empty()) return;
  struct stat st {};
  if (!DirectoryStatus(dir, &st)) return;
  for (Listing& l : Listings()) {
    if (l.dev != st.st_dev || l.ino != st.st_ino) continue;
    if (SameTime(l.mtime, st.st_mtim)) return;
    // Only a listing just looked at can take the change as the kit's own:
    // one older may have missed a name someone else added since.
    if (Nanoseconds(CLOCK_MONOTONIC) - l.used > kRacyNs) {
      l.mtime = timespec{};
      return;
    }
    bool listed = false;
    for (const std::string& entry : l.names) listed = listed || entry == name;
    if (!listed) l.names.push_back(name);
    // A change of someone else's within the same clock tick would not show.
    l.mtime = st.st_mtim;
    l.trusted_until = TrustFor(st.st_mtim);
    return;
  }
}

}  // namespace orv
