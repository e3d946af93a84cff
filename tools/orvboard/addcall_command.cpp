// orvboard addcall DIR|FILE --name N ...: appends one call to LASTCALL.DAT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "lastcall/caller_records.h"
#include "tools/orvboard/commands.h"
#include "tools/orvboard/value_text.h"
#include "orvane/util/strings.h"

namespace orv::board {
namespace {

const char* kUsage =
    "usage: orvboard addcall DIR|FILE --name NAME [--location TEXT] [--login HH:MM]\n"
    "         [--logout HH:MM] [--baud TEXT] [--node N] [--seconds S] [--up BYTES]\n"
    "         [--down BYTES] [--uploads N] [--downloads N] [--flags WRCcUuDdHL]\n"
    "         [--star | --star-value N] [--unlisted] [--repair]\n"
    "  DIR means DIR/LASTCALL.DAT; a FILE that does not exist yet is made only when\n"
    "  it is named LASTCALL.DAT in a directory that exists. Without --seconds the\n"
    "  length is worked out from --login and --logout (across midnight too);\n"
    "  --seconds -1 leaves it to the listing. A log that ends in a part record is\n"
    "  refused; --repair cuts the part record off first. Nodes are 1 to 225.\n"
    "  Flags: W, R read messages, c wanted chat, C chatted, U/u upload (failed),\n"
    "  D/d download (failed), H, L lost carrier.\n";

// Exit code 2 means the command line was wrong, and the usage text follows the problem. Refuse
// returns 1, without the usage text, when the command was understood but the log cannot be found
// or written.
int Usage(const std::string& problem) {
  if (!problem.empty())
    std::fprintf(stderr, "orvboard: addcall: %s\n", ShownBytes(problem).c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// Stores one text option in its field, or fills in the error and leaves the field alone. The
// control byte check comes after unescaping, so a control byte written as an escape is caught as
// well.
bool TextOption(LastCallerRecord* call, TextField field, const std::string& option,
                const std::string& value, std::string* error) {
  std::string bytes = UnescapeText(value, "");
  for (char c : bytes) {
    // A control byte in a stored text would reach every later caller.
    if (IsControlByte(c)) {
      *error = option + " holds a control byte: '" + bytes + "'";
      return false;
    }
  }
  // The room includes the length byte, so a field with a room of 31 takes 30 characters. A longer
  // text is refused here because Text and Set would otherwise have to cut it.
  if (static_cast<int>(bytes.size()) > field.room - 1) {
    *error = option + ": text of " + std::to_string(bytes.size()) + " characters, at most " +
             std::to_string(field.room - 1);
    return false;
  }
  call->Set(field, Text(bytes));
  return true;
}

// Gives minutes since midnight, or -1 when the text does not start with a valid HH:MM. What
// follows the fifth character is not looked at: 23:59:30 gives 23 * 60 + 59 = 1439.
int Minutes(const std::string& hhmm) {
  int64_t h = 0, m = 0;
  if (hhmm.size() < 5 || hhmm[2] != ':' || !ParseInteger(hhmm.substr(0, 2), 0, 23, &h) ||
      !ParseInteger(hhmm.substr(3, 2), 0, 59, &m)) {
    return -1;
  }
  return static_cast<int>(h * 60 + m);
}

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "orvboard: addcall: %s\n", ShownBytes(problem).c_str());
  return 1;
}

// Where the call goes: DIR/LASTCALL.DAT for a directory, the file named for
// one that exists. A new file is made only under the call log's own name in
// a directory that exists, so a mistyped directory never becomes a file.
bool CallLogFile(const std::string& target, std::string* file, std::string* error) {
  namespace fs = std::filesystem;
  // With an error code passed in, these file system calls answer false on failure instead of
  // throwing.
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    *file = target + "/LASTCALL.DAT";
    return true;
  }
  if (fs::exists(target, ec)) {
    *file = target;
    return true;
  }
  const fs::path path(target);
  const fs::path parent = path.parent_path();
  // A bare file name has an empty parent, which means the current directory and needs no check.
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    *error = "no such directory: " + parent.string();
    return false;
  }
  // The name matches in any case, and a new file keeps the spelling the user gave.
  if (UpperCase(Text(path.filename().string())) != "LASTCALL.DAT") {
    *error = "no such directory: " + target +
             " (a new call log is made only as LASTCALL.DAT in a board directory)";
    return false;
  }
  *file = target;
  return true;
}

}  // namespace

// Works in two stages: the options are parsed and checked and the record is filled in memory, then
// the log is opened and the record appended. A wrong option therefore returns before a file is
// made or changed.
int AddCallCommand(int argc, char** argv) {
  if (argc < 1 || argv[0][0] == '-') return Usage("first name the board directory or the file");
  std::string target = argv[0];
  std::map<std::string, std::string> opts;
  bool star = false, unlisted = false, repair = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--star") {
      star = true;
    } else if (a == "--unlisted") {
      unlisted = true;
    } else if (a == "--repair") {
      repair = true;
    } else if (a == "--name" || a == "--location" || a == "--login" || a == "--logout" ||
               a == "--baud" || a == "--node" || a == "--seconds" || a == "--up" || a == "--down" ||
               a == "--uploads" || a == "--downloads" || a == "--flags" || a == "--star-value") {
      if (i + 1 >= argc) return Usage(a + " needs a value");
      // The next argument is taken as it stands, even with a leading dash, which is what lets
      // --seconds -1 through. An option given twice keeps its last value.
      opts[a] = argv[++i];
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }
  if (!opts.count("--name")) return Usage("--name is required");

  LastCallerRecord call;
  std::string error;
  // A missing logout equals the login, so the length comes out as 0 unless --seconds says
  // otherwise.
  const std::string login = opts.count("--login") ? opts["--login"] : "12:00";
  const std::string logout = opts.count("--logout") ? opts["--logout"] : login;
  // Reading opts[...] for an option that was not given adds an empty entry to the map. From here
  // on opts.count no longer tells whether --location or --baud was on the command line.
  if (!TextOption(&call, LastCallerRecord::kUserName, "--name", opts["--name"], &error) ||
      !TextOption(&call, LastCallerRecord::kLocation, "--location", opts["--location"], &error) ||
      !TextOption(&call, LastCallerRecord::kLoginTime, "--login", login, &error) ||
      !TextOption(&call, LastCallerRecord::kLogoutTime, "--logout", logout, &error) ||
      !TextOption(&call, LastCallerRecord::kBaudText, "--baud", opts["--baud"], &error)) {
    return Usage(error);
  }

  struct Number {
    const char* option;
    int64_t min, max;
    int64_t value;
  };
  // The setters below pick these entries by position, numbers[0] for the node up to numbers[6] for
  // the seconds, so a new row belongs at the end. The last column is the default that stays when
  // the option is absent.
  Number numbers[] = {{"--node", 1, 225, 1},
                      {"--up", INT32_MIN, INT32_MAX, 0},
                      {"--down", INT32_MIN, INT32_MAX, 0},
                      {"--uploads", INT16_MIN, INT16_MAX, 0},
                      {"--downloads", INT16_MIN, INT16_MAX, 0},
                      {"--star-value", INT32_MIN, INT32_MAX, 0},
                      {"--seconds", INT32_MIN, INT32_MAX, 0}};
  for (Number& n : numbers) {
    auto it = opts.find(n.option);
    if (it == opts.end()) continue;
    if (!ParseInteger(it->second, n.min, n.max, &n.value)) {
      const bool node = &n == &numbers[0];
      return Usage(std::string(n.option) + ": expected a whole number from " +
                   std::to_string(n.min) + " to " + std::to_string(n.max) + ", got '" + it->second +
                   "'" + (node ? " (a board's nodes are 1 to 225)" : ""));
    }
  }
  // The ranges in the table match the types of the fields, so the casts here and below lose
  // nothing.
  call.SetNode(static_cast<uint8_t>(numbers[0].value));
  call.SetUploadBytes(static_cast<int32_t>(numbers[1].value));
  call.SetDownloadBytes(static_cast<int32_t>(numbers[2].value));
  // An explicit star value wins over --star, which stands for 1.
  if (opts.count("--star-value")) {
    call.SetStarValue(static_cast<int32_t>(numbers[5].value));
  } else if (star) {
    call.SetStarValue(1);
  }
  call.SetUnlisted(unlisted);

  // With --seconds given, the login and logout texts are not parsed and may hold something other
  // than a time.
  if (opts.count("--seconds")) {
    call.SetOnlineSeconds(static_cast<int32_t>(numbers[6].value));
  } else {
    int in = Minutes(login), out = Minutes(logout);
    if (in < 0 || out < 0) {
      return Usage(
          "--login and --logout must be HH:MM to work out the length; else give --seconds");
    }
    int minutes = out - in;
    // A negative difference means the call ran past midnight: 23:50 to 00:10 is 10 - 1430 = -1420,
    // plus 1440 gives 20 minutes. Equal times stay 0 and do not become a whole day.
    if (minutes < 0) minutes += 1440;
    call.SetOnlineSeconds(minutes * 60);
  }

  // A failed transfer is the flag set with a count of 0, a good one the flag with a count of 1.
  // The last letter wins, so "Uu" ends with a count of 0.
  int16_t uploads = 0, downloads = 0;
  for (char f : opts["--flags"]) {
    switch (f) {
      case 'W':
        call.SetFlagW(true);
        break;
      case 'R':
        call.SetReadMsgs(true);
        break;
      case 'c':
        call.SetWantedChat(true);
        break;
      case 'C':
        call.SetChatSysop(true);
        break;
      case 'U':
        call.SetUploaded(true);
        uploads = 1;
        break;
      case 'u':
        call.SetUploaded(true);
        uploads = 0;
        break;
      case 'D':
        call.SetDownloaded(true);
        downloads = 1;
        break;
      case 'd':
        call.SetDownloaded(true);
        downloads = 0;
        break;
      case 'H':
        call.SetFlagH(true);
        break;
      case 'L':
        call.SetLostCarrier(true);
        break;
      default:
        return Usage(std::string("unknown flag letter '") + f + "'; letters: WRcCUuDdHL");
    }
  }
  // Explicit counts win over the ones the letters imply.
  call.SetUploadCount(opts.count("--uploads") ? static_cast<int16_t>(numbers[3].value) : uploads);
  call.SetDownloadCount(opts.count("--downloads") ? static_cast<int16_t>(numbers[4].value)
                                                  : downloads);

  std::string file;
  if (!CallLogFile(target, &file, &error)) return Refuse(error);
  // O_APPEND puts the write at the end of the file whatever the file position, and existing calls
  // are kept because nothing truncates the file on opening.
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse("cannot write " + file + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, so the reason is saved before it.
    const int err = errno;
    close(fd);
    return Refuse("cannot read the size of " + file + ": " + std::strerror(err));
  }
  // A call after a part record would stand at the wrong offset, and every
  // later one with it.
  off_t size = st.st_size;
  // A file just created has size 0 and passes. Two whole records and 7 more bytes leave 7 here,
  // and the next call would start 7 bytes too late.
  const off_t part = size % LastCallerRecord::kSize;
  if (part != 0) {
    if (!repair) {
      close(fd);
      return Refuse(file + " ends in a part record of " + std::to_string(part) + " bytes (" +
                    std::to_string(size) + " bytes are not whole calls of " +
                    std::to_string(LastCallerRecord::kSize) +
                    "); nothing written; --repair cuts it off");
    }
    if (ftruncate(fd, size - part) != 0) {
      const int err = errno;
      close(fd);
      return Refuse("cannot cut the part record off " + file + ": " + std::strerror(err));
    }
    // The size has to follow the cut, because a short write below cuts the file back to it.
    size -= part;
    std::fprintf(stderr,
                 "orvboard: addcall: cut off the part record of %lld bytes at the end of %s\n",
                 static_cast<long long>(part), ShownBytes(file).c_str());
  }
  // One write of the whole record, so a log never ends in half a call.
  const ssize_t n = write(fd, call.Data(), LastCallerRecord::kSize);
  // A short write sets no errno, so it is reported as a full disk.
  int failed = n < 0 ? errno : (n != LastCallerRecord::kSize ? ENOSPC : 0);
  // A short write: cut the part record off again.
  if (n > 0 && n < LastCallerRecord::kSize) (void)ftruncate(fd, size);
  // close can be the first to report a failed write; an earlier error is kept, as it is nearer to
  // the cause.
  if (close(fd) != 0 && failed == 0) failed = errno;
  if (failed != 0) return Refuse("cannot write " + file + ": " + std::strerror(failed));
  return 0;
}

}  // namespace orv::board
