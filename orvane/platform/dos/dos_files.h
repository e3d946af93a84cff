// DOS file services on POSIX files: fixed-size record files and text files,
// with DOS error numbers. Names are DOS or Linux paths (see orvane/util/dos_path.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orvane/util/text.h"

namespace orv {

enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosReadPastEnd = 100,
  kDosWriteFailure = 101,
  kDosFileNotOpen = 103,
};

int DosErrorFromErrno(int error_number);
// "file not found" and the like, for messages.
const char* DosErrorText(int code);

// Renames `from` over `to` in one step: a reader sees the old file or the
// new one, never neither.
int RenameFile(const Text& from, const Text& to);
// Removes a file; a missing one is no error.
void EraseFile(const Text& name);

// Up to `size` bytes from the start of an existing file, opened and closed
// here: what RecordFile's Open and ReadStart give, in an open, one read and a
// close for a file of exactly `size` bytes (its kind is asked of any other).
// `*opened` false: the open's error (a missing name, or no plain file there);
// true: the read's.
int ReadFileStart(const Text& name, void* data, size_t size, size_t* got, bool* opened);

// A directory held open, so the files read in it are opened by their bare
// names on its handle instead of walking its path again for each (a board's
// 225 node files).
class HeldDirectory {
 public:
  explicit HeldDirectory(const Text& dos_dir);
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  // ReadFileStart of `dos_dir`\`name`; a name not there as written is looked
  // up without regard to case, as ReadFileStart does.
  int ReadFileStart(const char* name, void* data, size_t size, size_t* got, bool* opened) const;

 private:
  int fd_ = -1;
  Text dos_dir_;
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { Close(); }

  // Opens an existing file for reading (and writing when `writable`).
  int Open(const Text& name, int record_size, bool writable = false);
  // Creates or truncates the file, opened for writing.
  int Create(const Text& name, int record_size);
  // Creates a file that is not there yet, opened for writing; any name
  // already there, a symbolic link above all, is access denied and left as
  // it is.
  int CreateNew(const Text& name, int record_size);
  bool IsOpen() const { return fd_ >= 0; }
  // Whole records in the file; a trailing part record does not count.
  int32_t Size() const;
  int Seek(int32_t index);
  // Reads one record at the current position; kDosReadPastEnd when the file
  // holds no whole record there.
  int Read(void* record);
  // Reads `count` records from the current position in one go; like Read,
  // kDosReadPastEnd when the file does not hold them all.
  int ReadRecords(void* records, int count);
  // Reads up to `size` bytes from the file's start, whatever its record size,
  // without asking its size first: `*got` is fewer at the file's end.
  int ReadStart(void* data, size_t size, size_t* got);
  int Write(const void* record);
  // kDosWriteFailure when the system reports a failure on closing.
  int Close();
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  int record_size_ = 1;
  int64_t position_ = 0;
  std::string path_;
};

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { Close(); }

  int OpenRead(const Text& name);
  // Creates or truncates.
  int Create(const Text& name);
  // Appends to an existing file; kDosFileNotFound when there is none.
  int Append(const Text& name);
  // Appends, creating the file when there is none, in one step: doors that
  // start a shared file at the same moment never truncate each other's lines.
  int AppendOrCreate(const Text& name);
  bool IsOpen() const { return fd_ >= 0; }

  // End of file: the physical end, or an end-of-file mark (1Ah) next.
  bool Eof();
  // One character; false at the end of the file or on a read error (Error()).
  bool ReadChar(char* c);
  // Peeks the next character without taking it; false at the end.
  bool PeekChar(char* c);
  // The bytes read ahead and not taken yet, reading more when none are left;
  // empty at the physical end or after a failed read (Error()). Valid until
  // the next call on the file.
  std::string_view Buffered();
  // Takes `n` of the bytes Buffered gave.
  void Skip(size_t n) { buffer_pos_ += static_cast<int>(n); }
  // One line without its end (CR LF, LF or CR). Characters past 255 are
  // dropped. False at the end of the file.
  bool ReadLine(Text* line);
  int Error() const { return error_; }

  // Each call is one write in append mode, so concurrent writers never
  // interleave inside a call.
  int Write(std::string_view text);
  int WriteLine(std::string_view text);  // text + CR LF in one write
  // As WriteLine, but a write cut short (a full disk) is taken back, so the
  // file never ends in a part line for the next line to be glued to.
  int WriteWholeLine(std::string_view text);
  int Close();
  const std::string& Path() const { return path_; }

 private:
  int OpenWith(const Text& name, int flags);
  bool Fill();

  int fd_ = -1;
  int error_ = 0;
  std::string path_;
  char buffer_[4096];
  int buffer_pos_ = 0;
  int buffer_len_ = 0;
  bool at_end_ = false;
};

}  // namespace orv
