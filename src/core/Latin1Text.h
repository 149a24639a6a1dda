#pragma once
#include <string>
#include <string_view>

namespace quaverly {

// A text as ISO 8859-1 bytes, the character set that players read an ID3v1 tag in.
struct Latin1Text {
  std::string bytes;     // one byte per character
  bool changed = false;  // some character could not be held and was written as another
};

// A character beyond Latin-1 is written without its accent when that leaves a Latin-1
// letter (ő as o, ź as z), else as "?"; a combining mark is dropped from its letter.
// A byte that is not valid UTF-8 is taken to be Latin-1 already and kept.
Latin1Text toLatin1(std::string_view text);

// The leading characters of `text` that make at most `width` Latin-1 characters, still
// as UTF-8 (composed, so that a letter and its combining accent count as one).
struct Latin1Fit {
  std::string text;
  bool cut = false;      // characters beyond the width were left out
  bool changed = false;  // toLatin1(text) changes a character
};
Latin1Fit fitLatin1(std::string_view text, size_t width);

// The text of a tag field for display: the bytes themselves when they are valid UTF-8
// with a character beyond ASCII (as some writers put there), else the bytes read as
// Latin-1.
std::string tagTextToUtf8(std::string_view bytes);

}  // namespace quaverly
