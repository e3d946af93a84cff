#include "orvane/platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "orvane/util/dos_path.h"

namespace orv {

int DosErrorFromErrno(int error_number) {
  switch (error_number) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kDosAccessDenied;
    case ENOSPC:
    case EFBIG:
    case EIO:
      return kDosWriteFailure;
    case EBADF:
      return kDosFileNotOpen;
    default:
      return kDosAccessDenied;
  }
}

const char* DosErrorText(int code) {
  switch (code) {
    case kDosFileNotFound:
      return "file not found";
    case kDosPathNotFound:
      return "path not found";
    case kDosTooManyFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosReadPastEnd:
      return "read past end of file";
    case kDosWriteFailure:
      return "write failure";
    case kDosFileNotOpen:
      return "file not open";
    case 203:
      return "heap overflow";
    default:
      return "I/O error";
  }
}

namespace {

// A name that is missing as a whole is "file not found"; one whose directory
// is missing is "path not found", as DOS tells them apart.
int MissingNameError(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return kDosFileNotFound;
  struct stat st {};
  const std::string directory = path.substr(0, slash);
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  return kDosFileNotFound;
}

// Opens a regular file: a directory of the name is access denied, as DOS
// answers. A FIFO, socket or device stands where no board file is (opening
// one could block for ever), so it is a missing file; only a file written to
// may be a character device (/dev/null, a printer).
int OpenPath(const std::string& path, int flags, int* fd) {
  *fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (*fd < 0) {
    if (errno == ENOENT) return MissingNameError(path);
    if (errno == ENXIO) return kDosFileNotFound;  // a FIFO nobody reads
    return DosErrorFromErrno(errno);
  }
  struct stat st {};
  int err = kDosOk;
  if (fstat(*fd, &st) != 0) {
    err = DosErrorFromErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    err = kDosAccessDenied;
  } else if (!S_ISREG(st.st_mode) && !(S_ISCHR(st.st_mode) && (flags & O_ACCMODE) == O_WRONLY)) {
    err = kDosFileNotFound;
  }
  if (err != kDosOk) {
    ::close(*fd);
    *fd = -1;
    return err;
  }
  ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  return kDosOk;
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int RenameFile(const Text& from, const Text& to) {
  const std::string source = DosPathToLinux(from.View());
  const std::string target = DosPathToLinux(to.View());
  if (::rename(source.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

void EraseFile(const Text& name) {
  ::unlink(DosPathToLinux(name.View()).c_str());
}

int RecordFile::Open(const Text& name, int record_size, bool writable) {
  Close();
  path_ = DosPathToLinux(name.View());
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  int err = OpenPath(path_, writable ? O_RDWR : O_RDONLY, &fd_);
  return err;
}

int RecordFile::Create(const Text& name, int record_size) {
  Close();
  path_ = DosPathToLinux(name.View());
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  return OpenPath(path_, O_RDWR | O_CREAT | O_TRUNC, &fd_);
}

int RecordFile::CreateNew(const Text& name, int record_size) {
  Close();
  path_ = DosPathToLinux(name.View());
  record_size_ = record_size > 0 ? record_size : 1;
  position_ = 0;
  return OpenPath(path_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, &fd_);
}

int32_t RecordFile::Size() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return 0;
  int64_t records = st.st_size / record_size_;
  return records > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(records);
}

int RecordFile::Seek(int32_t index) {
  if (fd_ < 0) return kDosFileNotOpen;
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
  const off_t offset = static_cast<off_t>(position_) * record_size_;
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, offset + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno) == kDosAccessDenied ? kDosAccessDenied : kDosReadPastEnd;
    }
    if (r == 0) return kDosReadPastEnd;
    done += static_cast<size_t>(r);
  }
  position_ += count;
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
  ++position_;
  return kDosOk;
}

int RecordFile::Close() {
  int result = kDosOk;
  if (fd_ >= 0 && ::close(fd_) != 0) result = kDosWriteFailure;
  fd_ = -1;
  return result;
}

// Close leaves the read-ahead empty, so every open starts clean.
int TextFile::OpenWith(const Text& name, int flags) {
  Close();
  path_ = DosPathToLinux(name.View());
  error_ = 0;
  return OpenPath(path_, flags, &fd_);
}

int TextFile::OpenRead(const Text& name) {
  return OpenWith(name, O_RDONLY);
}

int TextFile::Create(const Text& name) {
  return OpenWith(name, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
}

int TextFile::Append(const Text& name) {
  return OpenWith(name, O_WRONLY | O_APPEND);
}

int TextFile::AppendOrCreate(const Text& name) {
  return OpenWith(name, O_WRONLY | O_CREAT | O_APPEND);
}

bool TextFile::Fill() {
  if (at_end_ || fd_ < 0) return false;
  if (buffer_pos_ < buffer_len_) return true;
  for (;;) {
    ssize_t r = ::read(fd_, buffer_, sizeof buffer_);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Whatever the cause, a failed read is a read error, never a write one.
      error_ = DosErrorFromErrno(errno);
      if (error_ == kDosAccessDenied || error_ == kDosWriteFailure) error_ = kDosReadPastEnd;
      at_end_ = true;
      return false;
    }
    if (r == 0) {
      at_end_ = true;
      return false;
    }
    buffer_pos_ = 0;
    buffer_len_ = static_cast<int>(r);
    return true;
  }
}

bool TextFile::PeekChar(char* c) {
  if (!Fill()) return false;
  *c = buffer_[buffer_pos_];
  return true;
}

std::string_view TextFile::Buffered() {
  if (!Fill()) return {};
  return {buffer_ + buffer_pos_, static_cast<size_t>(buffer_len_ - buffer_pos_)};
}

bool TextFile::Eof() {
  char c;
  return !PeekChar(&c) || c == 0x1A;
}

bool TextFile::ReadChar(char* c) {
  if (Eof()) return false;
  *c = buffer_[buffer_pos_++];
  return true;
}

bool TextFile::ReadLine(Text* line) {
  line->Clear();
  if (Eof()) return false;
  char c;
  while (ReadChar(&c)) {
    if (c == '\r') {
      char next;
      if (PeekChar(&next) && next == '\n') ++buffer_pos_;
      return true;
    }
    if (c == '\n') return true;
    line->Append(c);
  }
  return true;
}

int TextFile::Write(std::string_view text) {
  if (fd_ < 0) return kDosFileNotOpen;
  return WriteAll(fd_, text.data(), text.size()) ? kDosOk : kDosWriteFailure;
}

int TextFile::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Write(line);
}

int TextFile::WriteWholeLine(std::string_view text) {
  if (fd_ < 0) return kDosFileNotOpen;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  const int err = WriteLine(text);
  if (err != kDosOk) {
    // Back to the line's start; when even that fails, the write's error stands.
    const int cut = ::ftruncate(fd_, st.st_size);
    (void)cut;
  }
  return err;
}

int TextFile::Close() {
  int result = kDosOk;
  if (fd_ >= 0 && ::close(fd_) != 0) result = kDosWriteFailure;
  fd_ = -1;
  at_end_ = false;
  buffer_pos_ = buffer_len_ = 0;
  return result;
}

}  // namespace orv
