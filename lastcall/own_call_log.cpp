#include "lastcall/own_call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "lastcall/totals.h"
#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/util/dos_path.h"

namespace orv {
namespace {

int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, 0, INT16_MAX));
}

int32_t KiloToBytes(int32_t k) {
  return std::clamp<int32_t>(k, 0, INT32_MAX / 1024) * 1024;
}

std::string SystemReason() {
  return std::strerror(errno);
}

// A plain file opened for reading and writing (created when missing) and
// write-locked whole until it is closed: doors on other nodes wait their turn.
class LockedFile {
 public:
  LockedFile(const std::string& path, std::string* why) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
      *why = SystemReason();
      return;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      *why = "not a plain file";
      Close();
      return;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc;
    do {
      // Held by the open file, not the process: threads exclude each other too.
      rc = fcntl(fd_, F_OFD_SETLKW, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      *why = SystemReason();
      Close();
    }
  }
  ~LockedFile() { Close(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The size under the lock, or -1.
  off_t Size() const {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? st.st_size : -1;
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// All of `bytes` at `offset`, or false with errno set (ENOSPC for a write
// that the disk cut short).
bool WriteAllAt(int fd, const uint8_t* bytes, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

std::string InDoorDir(const Text& dos_name) {
  return DosPathToLinux(dos_name.View());
}

}  // namespace

bool KeepsOwnCallLog() {
  return !Options().local && GetEnvironment("ORVANE").Empty();
}

LastCallerRecord CallOfDropFile(const BoardDropFile& caller, int node, const Text& start,
                                int32_t rate) {
  LastCallerRecord call;
  call.Clear();
  call.SetNode(static_cast<uint8_t>(node));
  // The fields cut a longer text to their room.
  call.SetUserName(Text(caller.user_name.empty() ? caller.real_name : caller.user_name));
  call.SetLocation(Text(caller.location));
  const Text hh_mm = start.Sub(0, 5);
  call.SetLoginTime(hh_mm);
  call.SetLogoutTime(hh_mm);
  const bool local = caller.line.kind == BoardLine::Kind::kLocal;
  call.SetBaudText(local ? Text("Local") : Text(std::to_string(rate)));
  call.SetUploadCount(Clamp16(caller.uploads));
  call.SetDownloadCount(Clamp16(caller.downloads));
  call.SetUploadBytes(KiloToBytes(caller.upload_k));
  call.SetDownloadBytes(KiloToBytes(caller.download_k));
  call.SetOnlineSeconds(0);
  return call;
}

bool AppendCall(const std::string& path, const LastCallerRecord& call, std::string* why) {
  LockedFile file(path, why);
  if (!file.IsOpen()) return false;
  const off_t size = file.Size();
  if (size < 0) {
    *why = SystemReason();
    return false;
  }
  // A part record left at the end is no record (the listing counts whole
  // ones): the new call goes in its place, so every record stays aligned.
  const off_t whole = size - size % LastCallerRecord::kSize;
  if (whole != size && ftruncate(file.fd(), whole) != 0) {
    *why = SystemReason();
    return false;
  }
  if (!WriteAllAt(file.fd(), call.Data(), LastCallerRecord::kSize, whole)) {
    *why = SystemReason();
    // Back to the whole records; when even that fails, the write's error stands.
    const int cut = ftruncate(file.fd(), whole);
    (void)cut;
    return false;
  }
  return true;
}

bool CountNodeCall(const std::string& path, std::string* why) {
  LockedFile file(path, why);
  if (!file.IsOpen()) return false;
  const off_t size = file.Size();
  if (size < 0) {
    *why = SystemReason();
    return false;
  }
  NodeStatsRecord stats;
  stats.Clear();
  // What is there, kept to be put back; shorter than a record, the listing
  // reads none from it, so the count starts over.
  std::array<uint8_t, NodeStatsRecord::kSize> before{};
  const size_t had = static_cast<size_t>(std::min<off_t>(size, NodeStatsRecord::kSize));
  const ssize_t got = pread(file.fd(), before.data(), had, 0);
  if (got != static_cast<ssize_t>(had)) {
    *why = got < 0 ? SystemReason() : std::string("short read");
    return false;
  }
  if (had == before.size()) std::memcpy(stats.Data(), before.data(), before.size());
  if (stats.Calls() < INT16_MAX) stats.SetCalls(static_cast<int16_t>(stats.Calls() + 1));
  if (!WriteAllAt(file.fd(), stats.Data(), NodeStatsRecord::kSize, 0)) {
    *why = SystemReason();
    // The file as it was, its bytes and its size.
    const int cut = ftruncate(file.fd(), size);
    (void)cut;
    WriteAllAt(file.fd(), before.data(), had, 0);
    return false;
  }
  return true;
}

void RecordOwnCall() {
  if (!KeepsOwnCallLog()) return;
  const Text home = Config().HomePath();
  const int node = Kit().NodeNumber;
  BoardDropFile caller = StartDropFile();
  // A start that kept no board file still filled the kit's drop record.
  if (caller.user_name.empty() && caller.real_name.empty()) {
    caller.user_name = Drop().UserName().Str();
    caller.location = Drop().UserLocation().Str();
    if (!Drop().LocalSession()) caller.line.kind = BoardLine::Kind::kSocket;
  }
  const LastCallerRecord call =
      CallOfDropFile(caller, node, Drop().TimeLeftBase(), Config().BaudRate());
  std::string why;
  const std::string log = InDoorDir(home + "\\LASTCALL.DAT");
  if (!AppendCall(log, call, &why)) SysopNote(log + ": the call was not recorded: " + why);
  const std::string stats = InDoorDir(NodeStatsFileName(home, node));
  if (!CountNodeCall(stats, &why)) SysopNote(stats + ": the call was not counted: " + why);
}

}  // namespace orv
