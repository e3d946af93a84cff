// The four write operations: local screen, capture copy, caller.
#pragma once

#include <span>
#include <string_view>

#include "orvane/util/text.h"

namespace orv {

class CodedText;

void DoorWrite(const Text& text);
void DoorWriteLn(const Text& text);
// The same for a text put together from prepared colours: what they write
// of its Source(), without expanding it again.
void DoorWrite(const CodedText& text);
void DoorWriteLn(const CodedText& text);
// One line of pieces, each a board text (DoorWrite) or, where `from_record`
// says so, a caller's (DoorWriteText), then DoorWriteLn(end): the same
// screen, capture and bytes, made as one draw, one capture write and one
// send when every board piece is prepared.
void DoorWriteLn(std::span<const CodedText> pieces, std::span<const bool> from_record,
                 const CodedText& end);
// A text the caller could have chosen (a name, a place, typed text): no code
// expansion and each control character (0 to 31, 127) as "?", otherwise
// where DoorWrite goes. The local copy goes through the emulator, so it is
// drawn in the colour the codes before it set.
void DoorWriteText(const Text& text);
void DoorWriteRaw(const Text& text);
// The door's own cursor and colour sequences (no code, no caller text):
// drawn by the emulator and sent; the capture copy holds text only.
void DoorWriteSequence(const Text& bytes);
// A text whose local copy the writer has drawn itself and whose caller bytes
// and capture copy it made (texts of prepared colours, caller texts with
// their controls shown): the capture copy written, the bytes sent, any length.
// `seen`: the watch of the caller's bytes was told of them by the writer.
void DoorWriteMade(std::string_view bytes, std::string_view capture, bool seen = false);
// DoorWriteMade in its two steps: the capture copy, then the bytes.
void DoorWriteMadeCopy(std::string_view capture);
void DoorSendMade(std::string_view bytes, bool seen);
void DoorWriteLnRaw(const Text& text);
// The text the capture copy is expanded from: colour codes removed, at most
// 79 characters.
Text StripColourCodes(const Text& text);

}  // namespace orv
