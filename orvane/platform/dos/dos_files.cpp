#include "orvane/platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "orvane/platform/dos/dos_files_internal.h"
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

}  // namespace

namespace {

// The open itself; `*missing` tells a name not there from the other errors.
// Without `check_kind` the file's kind is left to the caller's read.
int OpenOnce(const std::string& path, int flags, int* fd, bool* missing, bool check_kind = true) {
  *missing = false;
  *fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (*fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
      return kDosFileNotFound;
    }
    if (errno == ENXIO) return kDosFileNotFound;  // a FIFO nobody reads
    return DosErrorFromErrno(errno);
  }
  if (!check_kind) return kDosOk;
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
  // A regular file never waits, so only a device needs its waits back.
  if (!S_ISREG(st.st_mode)) ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  return kDosOk;
}

}  // namespace

// Opens a regular file: a directory of the name is access denied, as DOS
// answers. A FIFO, socket or device stands where no board file is (opening
// one could block for ever), so it is a missing file; only a file written to
// may be a character device (/dev/null, a printer).
int OpenPath(const std::string& path, int flags, int* fd) {
  bool missing = false;
  const int err = OpenOnce(path, flags, fd, &missing);
  return missing ? MissingNameError(path) : err;
}

// A name is tried as written first: only one that is not there is looked up
// without regard to case. A new file takes the name of one there in another
// case, so a create looks the name up first.
int OpenDosName(const Text& name, int flags, int* fd, std::string* path, bool check_kind) {
  if (flags & O_CREAT) {
    *path = DosPathToLinux(name.View());
    const int err = OpenPath(*path, flags, fd);
    if (err == kDosOk) NoteDosPathCreated(*path);
    return err;
  }
  *path = DosPathAsWritten(name.View());
  bool missing = false;
  const int err = OpenOnce(*path, flags, fd, &missing, check_kind);
  if (!missing) return err;
  bool found = false;
  struct stat st {};
  std::string resolved = ResolveWrittenPath(*path, &found, &st);
  if (resolved == *path) return MissingNameError(*path);
  *path = std::move(resolved);
  const int found_err = OpenOnce(*path, flags, fd, &missing, check_kind);
  return missing ? MissingNameError(*path) : found_err;
}

int RenameFile(const Text& from, const Text& to) {
  const std::string source = DosPathToLinux(from.View());
  const std::string target = DosPathToLinux(to.View());
  if (::rename(source.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

void EraseFile(const Text& name) {
  ::unlink(DosPathToLinux(name.View()).c_str());
}

}  // namespace orv
