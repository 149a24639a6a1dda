#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quaverly {

// Text is UTF-8 bytes, but nothing guarantees that it is valid: file names come from the
// disk as they are, settings from a file that anyone may edit. Every function here takes
// a byte that is not part of a valid sequence as a character of its own, one column
// wide, and hands it on unchanged.

// One step through a text: the code point at a position and the bytes it takes. An
// invalid byte is a step of one byte with the code point -1.
struct Utf8Step {
  int32_t codePoint;
  size_t length;
};
Utf8Step utf8StepAt(std::string_view text, size_t position);

bool isValidUtf8(std::string_view text);
// Valid, and holding at least one character beyond ASCII.
bool isMultiByteUtf8(std::string_view text);
void appendUtf8(std::string& text, int32_t codePoint);

// The columns a text takes in a fixed-pitch font: an East Asian wide or full-width
// character takes two, a combining mark (and a control character) none, any other
// character one.
size_t displayColumns(std::string_view text);

// Appends to `out` the leading characters of `text` that fit into `room` columns, never
// parting a character from the combining marks that follow it. Returns the columns
// appended; `complete` tells whether all of `text` fitted.
size_t appendFittingColumns(std::string& out, std::string_view text, size_t room, bool& complete);

// Whether the text holds a control character: a byte below 32, DEL, or one of the
// controls U+0080 to U+009F. No file name may hold one.
bool holdsControlCharacter(std::string_view text);
// The text with each control byte below 32 and DEL written as "\x00", so that a
// message can show a name that holds one.
std::string withControlsShown(std::string_view text);

// The simple lower case of every letter that has one (É to é, not only A to Z), in
// place; ASCII needs no look-up. Only a lower case that takes another number of bytes
// builds the text anew, in `scratch`, which then holds the old text.
void toLowerCase(std::string& text, std::string& scratch);

}  // namespace quaverly
