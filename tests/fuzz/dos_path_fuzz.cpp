// DOS paths into Linux paths on a small tree of our own, every drive mapped
// to it and the tree the current directory: any name gives a path and no
// crash, and a name of the tree written in any case, with either slash,
// with or without a drive, finds the entry as it is stored.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "orvane/util/dos_path.h"

namespace {

// Stored as a board copied from DOS might keep them.
const char* const kEntries[] = {"LastCall.dat", "Sub Dir/Node.1", "a/B/c.TXT", "a/B"};

const std::string& Tree() {
  static const std::string& tree = *new std::string([] {
    const std::string t = orv::fuzz::BoardDir() + "/dos";
    FUZZ_CHECK(mkdir(t.c_str(), 0755) == 0);
    FUZZ_CHECK(mkdir((t + "/Sub Dir").c_str(), 0755) == 0);
    FUZZ_CHECK(mkdir((t + "/a").c_str(), 0755) == 0);
    FUZZ_CHECK(mkdir((t + "/a/B").c_str(), 0755) == 0);
    orv::fuzz::WriteBoardFile("dos/LastCall.dat", "x");
    orv::fuzz::WriteBoardFile("dos/Sub Dir/Node.1", "x");
    orv::fuzz::WriteBoardFile("dos/a/B/c.TXT", "x");
    FUZZ_CHECK(chdir(t.c_str()) == 0);
    for (char d = 'A'; d <= 'Z'; ++d) {
      setenv((std::string("ORVANE_DRIVE_") + d).c_str(), t.c_str(), 1);
    }
    return t;
  }());
  return tree;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orv::fuzz::AbsoluteCorpusPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& tree = Tree();
  orv::fuzz::Input in(data, size);
  const uint8_t pick = in.Byte();
  const uint8_t how = in.Byte();

  // A stored name in the case the input's bits give.
  const std::string stored = kEntries[pick % std::size(kEntries)];
  std::string name = stored;
  for (char& c : name) {
    if (std::isalpha(static_cast<unsigned char>(c)) && (in.Byte() & 1)) {
      c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                        : std::toupper(c));
    }
    if (c == '/' && (how & 1)) c = '\\';
  }
  std::string dos = name;
  if (how & 2) dos = std::string(1, static_cast<char>('A' + how % 26)) + ":\\" + name;
  const std::string found = orv::DosPathToLinux(dos);
  FUZZ_CHECK(Exists(found));
  const std::string expected = (how & 2) ? tree + "/" + stored : stored;
  FUZZ_CHECK(found == expected);

  // Any other name: a path, and no crash. Names from the root stay in the
  // tree, so a run never walks the whole machine.
  std::string raw = in.Rest();
  if (!raw.empty() && (raw[0] == '/' || raw[0] == '\\')) raw = "C:" + raw;
  const std::string path = orv::DosPathToLinux(raw);
  FUZZ_CHECK(path.find('\\') == std::string::npos);
  return 0;
}
