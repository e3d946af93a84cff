// The editor for a caller without ANSI: the text typed line after line,
// each line's editing only BS, the commands on a line of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::api {

// `line` is the editor's command "/<letter>" ("/s", "/S", ...).
bool IsEditCommand(std::string_view line, char letter);

// Shows `lines` (the text so far, as the screen editor would hold it) and
// adds the lines typed after them: Enter ends a line, a word past `width`
// moves to the next one, "/s" (or Ctrl-Z) saves, "/a" or Esc asks to abandon.
std::optional<std::vector<std::string>> EditLines(const std::vector<std::string>& lines,
                                                  int max_lines, int width);

}  // namespace orv::api
