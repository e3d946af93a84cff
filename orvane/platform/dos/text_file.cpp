// TextFile: lines and characters read ahead in blocks, each write one append.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "orvane/platform/dos/dos_files.h"
#include "orvane/platform/dos/dos_files_internal.h"
#include "orvane/util/dos_path.h"

namespace orv {
namespace {

// A write may take only part: of 10 bytes with 4 taken, the next turn offers the other 6.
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

// Close leaves the read-ahead empty, so every open starts clean.
int TextFile::OpenWith(const Text& name, int flags) {
  Close();
  // Close leaves the last read error standing, so a new open has to clear it.
  error_ = 0;
  return OpenDosName(name, flags, &fd_, &path_);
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

// True means at least one unread byte is in the buffer. A new block is read only once the old one
// is used up, and an end or error sticks until Close.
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

// A 1Ah byte ends the text as in DOS. It is only peeked at, never consumed, so ReadChar and
// ReadLine stay stopped there, while Buffered still hands it out.
bool TextFile::Eof() {
  char c;
  return !PeekChar(&c) || c == 0x1A;
}

bool TextFile::ReadChar(char* c) {
  if (Eof()) return false;
  *c = buffer_[buffer_pos_++];
  return true;
}

// CR, LF or CR LF ends a line, and a last line without an ending still counts. "A", CR, LF, CR, LF
// gives "A", then an empty line with true, then false.
bool TextFile::ReadLine(Text* line) {
  line->Clear();
  if (Eof()) return false;
  char c;
  while (ReadChar(&c)) {
    if (c == '\r') {
      char next;
      // The peek may have loaded the next block, so a pair split between blocks is still taken as
      // one ending.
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

// Text and ending are joined first so that they go out in one write when the system takes it
// whole.
int TextFile::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Write(line);
}

// The size taken beforehand is where the line starts: if a 100-byte file gets 7 bytes and then
// fails, it is cut back to 100.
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
  // Forgotten even when the close fails, so the descriptor is not closed twice.
  fd_ = -1;
  at_end_ = false;
  buffer_pos_ = buffer_len_ = 0;
  return result;
}

}  // namespace orv
