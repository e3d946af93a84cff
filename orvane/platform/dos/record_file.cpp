// RecordFile: fixed-size records read and written at an index.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/dos_files_internal.h"
#include "orvane/util/dos_path.h"

namespace orv {

namespace {

// The read of ReadFileStart on `fd`, which it closes.
int ReadOpenedStart(int fd, void* data, size_t size, size_t* got, bool* opened) {
  // One byte more than asked: a read of exactly `size` has met the end of a
  // file of that size (a node's record, say), and only that answer is taken
  // without asking what is there; a device would give more, or less.
  char past = 0;
  iovec parts[2] = {{data, size}, {&past, 1}};
  ssize_t r;
  do {
    r = ::preadv(fd, parts, 2, 0);
  } while (r < 0 && errno == EINTR);
  struct stat st {};
  int err = kDosOk;
  if (r < 0) {
    // What the open would have refused before reading: a directory, a FIFO
    // or another stream.
    if (errno == EISDIR)
      err = kDosAccessDenied;
    else if (errno == ESPIPE || errno == EAGAIN)
      err = kDosFileNotFound;
    else {
      *opened = true;
      err = DosErrorFromErrno(errno) == kDosAccessDenied ? kDosAccessDenied : kDosReadPastEnd;
    }
  } else if (static_cast<size_t>(r) != size && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    err = kDosFileNotFound;
  } else {
    *opened = true;
    *got = std::min(static_cast<size_t>(r), size);
  }
  ::close(fd);
  return err;
}

}  // namespace

int ReadFileStart(const Text& name, void* data, size_t size, size_t* got, bool* opened) {
  *got = 0;
  *opened = false;
  int fd = -1;
  std::string path;
  const int err = OpenDosName(name, O_RDONLY, &fd, &path, false);
  if (err != kDosOk) return err;
  return ReadOpenedStart(fd, data, size, got, opened);
}

HeldDirectory::HeldDirectory(const Text& dos_dir) : dos_dir_(dos_dir) {
  fd_ = ::open(DosPathAsWritten(dos_dir.View()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

int HeldDirectory::ReadFileStart(const char* name, void* data, size_t size, size_t* got,
                                 bool* opened) const {
  *got = 0;
  *opened = false;
  const int fd = fd_ < 0 ? -1 : ::openat(fd_, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) return ReadOpenedStart(fd, data, size, got, opened);
  if (fd_ >= 0 && errno == ENXIO) return kDosFileNotFound;  // a FIFO nobody reads
  if (fd_ >= 0 && errno != ENOENT) return DosErrorFromErrno(errno);
  // Not there as written (or the directory itself is named in another
  // case): the whole name, looked up without regard to case.
  return orv::ReadFileStart(dos_dir_ + "\\" + name, data, size, got, opened);
}

int RecordFile::Open(const Text& name, int record_size, bool writable) {
  Close();
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  return OpenDosName(name, writable ? O_RDWR : O_RDONLY, &fd_, &path_);
}

int RecordFile::Create(const Text& name, int record_size) {
  Close();
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  return OpenDosName(name, O_RDWR | O_CREAT | O_TRUNC, &fd_, &path_);
}

int RecordFile::CreateNew(const Text& name, int record_size) {
  Close();
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  return OpenDosName(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, &fd_, &path_);
}

int32_t RecordFile::Size() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return 0;
  // Whole records only: 300 bytes with 128-byte records count as 2, and the 44 bytes left over are
  // ignored.
  int64_t records = st.st_size / record_size_;
  return records > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(records);
}

int RecordFile::Seek(int32_t index) {
  if (fd_ < 0) return kDosFileNotOpen;
  // Only a negative index is refused here. One beyond the end is accepted, and the next read then
  // returns kDosReadPastEnd, while a write there extends the file.
  if (index < 0) return kDosReadPastEnd;
  position_ = index;
  return kDosOk;
}

int RecordFile::Read(void* record) {
  return ReadRecords(record, 1);
}

int RecordFile::ReadRecords(void* records, int count) {
  if (fd_ < 0) return kDosFileNotOpen;
  if (count <= 0) return kDosOk;
  auto* out = static_cast<char*>(records);
  const size_t n = static_cast<size_t>(record_size_) * static_cast<size_t>(count);
  // Widened before multiplying, so a large index does not overflow 32 bits: position 3 with
  // 128-byte records gives offset 384.
  const off_t offset = static_cast<off_t>(position_) * record_size_;
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, offset + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno) == kDosAccessDenied ? kDosAccessDenied : kDosReadPastEnd;
    }
    // The file ended before all `count` records were filled. The buffer may hold part of them, but
    // the position stays put.
    if (r == 0) return kDosReadPastEnd;
    done += static_cast<size_t>(r);
  }
  position_ += count;
  return kDosOk;
}

int RecordFile::ReadStart(void* data, size_t size, size_t* got) {
  *got = 0;
  if (fd_ < 0) return kDosFileNotOpen;
  auto* out = static_cast<char*>(data);
  while (*got < size) {
    const ssize_t r = ::pread(fd_, out + *got, size - *got, static_cast<off_t>(*got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno) == kDosAccessDenied ? kDosAccessDenied : kDosReadPastEnd;
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return kDosOk;
}

int RecordFile::Write(const void* record) {
  if (fd_ < 0) return kDosFileNotOpen;
  off_t offset = static_cast<off_t>(position_) * record_size_;
  const auto* data = static_cast<const char*>(record);
  size_t n = static_cast<size_t>(record_size_);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd_, data + done, n - done, offset + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return kDosWriteFailure;
    }
    done += static_cast<size_t>(w);
  }
  // Reached only once the whole record is written, so after a failure the position still names the
  // same record.
  ++position_;
  return kDosOk;
}

int RecordFile::Close() {
  int result = kDosOk;
  if (fd_ >= 0 && ::close(fd_) != 0) result = kDosWriteFailure;
  fd_ = -1;
  return result;
}

}  // namespace orv
