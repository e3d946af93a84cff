/*
 * Splits a door's command line into the kit's own options and the words left for the door.
 * TakeDoorOptions walks the words once into a fresh DoorOptions, settles the drop file's path with
 * the environment, and only then tests the options against each other, as they may come in any
 * order. A bad option does not stop the walk: the first complaint stays in `error`, which the
 * caller has to look at. Options() is the one record the run shares; TakeDoorOptions fills only
 * the record it is handed.
 */
#include "orvane/doorkit/core/door_options.h"

#include <string_view>

#include "orvane/doorkit/core/board_drop_start.h"
#include "orvane/platform/dos/environment.h"
#include "orvane/platform/line/line_setting.h"

namespace orv {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The value of an option: "--opt=VALUE", or the next word.
bool TakeValue(const std::vector<std::string>& args, size_t* i, std::string_view word,
               std::string_view long_name, std::string* value) {
  // `long_name` is the word up to its '=', so in "--log=a.txt" the '=' stands at 5 and the value
  // starts at 6. Otherwise the next word is the value, dash or not, and `i` moves past it so the
  // loop does not read it again.
  if (word.size() > long_name.size() && word[long_name.size()] == '=') {
    *value = std::string(word.substr(long_name.size() + 1));
  } else if (*i + 1 < args.size()) {
    *value = args[++*i];
  } else {
    return false;
  }
  return true;
}

// Words such as "-1" stay the door's: a board may pass them as a node.
bool IsOptionWord(std::string_view word) {
  // A bare "--" is no option here: TakeDoorOptions deals with the first one itself before it asks.
  if (StartsWith(word, "--")) return word.size() > 2;
  return word.size() >= 2 && word[0] == '-' &&
         ((word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z'));
}

}  // namespace

// Nothing ties this text to TakeDoorOptions: an option added or renamed there has to be changed
// here by hand.
const char* const kDoorOptionsHelp =
    "  -D, --dropfile PATH  the caller from another board's drop file: DOOR32.SYS,\n"
    "                       DOOR.SYS, DORINFO<n>.DEF, CHAIN.TXT or BBSDEV.DRP (NODE\n"
    "                       may then be left out: the file's node); without ORVANE\n"
    "                       the door runs on built-in settings in its directory;\n"
    "                       BBSDEV_DRP, when set, names the file instead\n"
    "  -L, --local          the sysop is the caller at the console: no board, no\n"
    "                       drop file, no line; 60 minutes, ANSI\n"
    "      --name NAME      the caller's name with --local (default: the login name)\n"
    "      --door-dir DIR   the door's directory without a board (default: the\n"
    "                       working directory): log, capture, display files\n"
    "      --utf8           the caller's line from the drop file carries UTF-8\n"
    "                       (also ORVANE_UTF8=1)\n"
    "      --line SETTING   the caller's line, as ORVANE_COM<n> writes it: stdio,\n"
    "                       fd:N, tty:PATH or tcp:HOST:PORT, options ,telnet ,utf8;\n"
    "                       wins over the drop file's line and over ORVANE_COM<n>\n"
    "      --log FILE       where a start that fails is written (default: the node\n"
    "                       log, LOG<node>.TXT in the log or door directory)\n";

const char* const kDoorStoreHelp =
    "      --store WHERE    the door's store: a file, or a PostgreSQL server's URL\n"
    "                       postgresql://USER@HOST/DATABASE (no password in it:\n"
    "                       ~/.pgpass, PGPASSFILE or PGPASSWORD); wins over\n"
    "                       ORVANE_STORE; default ORVSTORE.DB in the door's directory\n";

DoorOptions& Options() {
  // Built at the first call; later calls return the same record, so a change made through the
  // reference is seen by the whole run.
  static DoorOptions options;
  return options;
}

std::vector<std::string> TakeDoorOptions(const std::vector<std::string>& args,
                                         DoorOptions* options) {
  DoorOptions o;
  std::vector<std::string> rest;
  bool name_given = false, dir_given = false, ended = false;
  const auto fail = [&o](const std::string& why) {
    if (o.error.empty()) o.error = why;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    // Only the first "--" is dropped: "door 1 -- -L --" leaves door, 1, -L and --. Argument 0 goes
    // to the rest whatever it looks like.
    if (i > 0 && !ended && word == "--") {
      ended = true;
      continue;
    }
    if (i == 0 || ended || !IsOptionWord(word)) {
      rest.push_back(args[i]);
      continue;
    }
    // A word without '=' is its own key, since npos makes substr take it all. Options without a
    // value compare `word` instead, so "--local=1" matches nothing and goes to the door.
    const std::string_view key = word.substr(0, word.find('='));
    if (key == "--dropfile" || word == "-D") {
      if (!TakeValue(args, &i, word, key, &o.drop_file) || o.drop_file.empty()) {
        fail("--dropfile needs the path of the drop file");
      }
    } else if (word == "--local" || word == "-L") {
      o.local = true;
    } else if (key == "--name") {
      name_given = true;
      if (!TakeValue(args, &i, word, key, &o.name) || o.name.empty()) {
        fail("--name needs the caller's name");
      }
    } else if (key == "--door-dir") {
      dir_given = true;
      if (!TakeValue(args, &i, word, key, &o.door_dir) || o.door_dir.empty()) {
        fail("--door-dir needs a directory");
      }
    } else if (word == "--utf8") {
      o.utf8 = true;
    } else if (key == "--line") {
      // Parsed only to refuse a bad setting at once; `o.line` keeps the text and `setting` is
      // dropped.
      LineSetting setting;
      std::string why;
      if (!TakeValue(args, &i, word, key, &o.line) || o.line.empty()) {
        fail("--line needs the caller's line (stdio, fd:N, tty:PATH or tcp:HOST:PORT)");
      } else if (!ParseLineSetting(o.line, &setting, &why)) {
        fail("--line " + o.line + ": " + why);
      }
    } else if (key == "--store") {
      if (!TakeValue(args, &i, word, key, &o.store) || o.store.empty()) {
        fail("--store needs the store's file or a postgresql:// URL");
      }
    } else if (key == "--log") {
      if (!TakeValue(args, &i, word, key, &o.log) || o.log.empty()) {
        fail("--log needs the file a failed start is written to");
      }
    } else {
      // A door may have options of its own: what the kit does not know is
      // the door's.
      rest.push_back(args[i]);
    }
  }
  // BBSDEV_DRP, else --dropfile, else a BBSDEV.DRP beside a door with no board.
  if (!o.local) {
    // This waits for the end of the loop because --local may follow --dropfile. A local session
    // skips it, so a BBSDEV_DRP in the environment does not clash with --local.
    std::string why;
    o.drop_file = StartDropFilePath(o.drop_file, !GetEnvironment("ORVANE").Empty(), &why);
    if (!why.empty()) fail(why);
  }
  if (o.local && o.HasDropFile()) fail("--local and --dropfile exclude each other");
  if (o.local && !o.line.empty()) fail("--local has no line: leave out --line");
  if (name_given && !o.local) fail("--name is for a local session (--local)");
  // Asked after the path is settled, so a file that BBSDEV_DRP alone names is enough to allow
  // --door-dir.
  if (dir_given && !o.local && !o.HasDropFile()) {
    fail("--door-dir is for a door without a board (--dropfile or --local)");
  }
  // Only "1" counts, and the variable can turn UTF-8 on but not off.
  if (GetEnvironment("ORVANE_UTF8") == "1") o.utf8 = true;
  *options = std::move(o);
  // The rest comes back even when `error` is set.
  return rest;
}

}  // namespace orv
