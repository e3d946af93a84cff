// The tool's commands; each returns the process exit code (0 done, 1 bad
// input or a file that cannot be written, 2 wrong usage).
#pragma once

#include <string>

namespace orv::board {

int BuildCommand(int argc, char** argv);
int DumpCommand(int argc, char** argv);
int AddCallCommand(int argc, char** argv);
int Door32Command(int argc, char** argv);
int ScreenshotCommand(int argc, char** argv);

// The whole file; on failure says "orvboard: cannot read FILE: reason" on
// standard error.
bool ReadWholeFile(const std::string& path, std::string* bytes);
// Replaces the file whole (a new file renamed over it); on failure `error`
// says "cannot write FILE: reason" and the old file is untouched.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

// Builds the board files described by `source_text` into `dir`; messages go
// to `errors` as "NAME:LINE: text" lines. True when everything was written.
bool BuildBoard(const std::string& source_text, const std::string& source_name,
                const std::string& dir, std::string* errors);

// The screen dump's picture as SVG; false with the reason when the text is
// not a screen dump.
bool ScreenDumpToSvg(const std::string& text, std::string* svg, std::string* error);

}  // namespace orv::board
