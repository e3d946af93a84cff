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
  // The names in the directory's own order, each after a byte of its length
  // (a name has at most 255).
  std::string names;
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
  slot->names.reserve(4096);
  // Read straight, with a buffer on the stack: a directory stream would take
  // 32 KiB of heap for a start that reads a board directory once.
  alignas(8) char buf[4096];
  long n = 0;
  while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      unsigned short length = 0;
      std::memcpy(&length, buf + at + 16, sizeof length);
      const char* name = buf + at + 19;
      const size_t size = std::strlen(name);
      if (size <= 255) {
        slot->names += static_cast<char>(size);
        slot->names.append(name, size);
      }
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
  const std::string& names = l->names;
  for (size_t at = 0; at < names.size();) {
    const size_t size = static_cast<unsigned char>(names[at]);
    if (size == name.size() && strncasecmp(names.data() + at + 1, name.data(), size) == 0) {
      return names.substr(at + 1, size);
    }
    at += 1 + size;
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
  std::string result;
  size_t at = 0;
  const char* mapped = nullptr;
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'))) {
    char var[] = "ORVANE_DRIVE_X";
    var[sizeof var - 2] = static_cast<char>(dos_path[0] & ~0x20);
    mapped = std::getenv(var);
    if (mapped == nullptr || *mapped == '\0') mapped = "/";
    at = 2;
  }
  const size_t mapped_size = mapped != nullptr ? std::strlen(mapped) : 0;
  result.reserve(mapped_size + dos_path.size() + 1);
  if (mapped != nullptr) {
    result.append(mapped, mapped_size);
    if (result.back() != '/') result += '/';
  } else if (!dos_path.empty() && (dos_path[0] == '/' || dos_path[0] == '\\')) {
    result += '/';
    at = 1;
  }
  // Either slash; empty components go, a slash at the end stays. Whole runs
  // between separators are copied at once.
  while (at < dos_path.size()) {
    size_t end = at;
    while (end < dos_path.size() && dos_path[end] != '/' && dos_path[end] != '\\') ++end;
    if (end > at) {
      result.append(dos_path.data() + at, end - at);
      if (end < dos_path.size()) result += '/';
    }
    at = end + 1;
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
  const std::string part = written.substr(cut == std::string::npos ? 0 : cut + 1,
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
    if (name.size() <= 255) {
      l.names += static_cast<char>(name.size());
      l.names += name;
    }
    // A change of someone else's within the same clock tick would not show.
    l.mtime = st.st_mtim;
    l.trusted_until = TrustFor(st.st_mtim);
    return;
  }
}

}  // namespace orv
