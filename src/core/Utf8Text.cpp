/*
 * Walks UTF-8 text one code point at a time to check, measure, cut and lower-case it, and scans
 * single bytes for control characters. The walks share utf8StepAt, which moves on by at least one
 * byte even over invalid input, so their loops end. It marks such a byte with code point -1, which
 * callers must test before they ask utf8proc about it.
 */
#include "core/Utf8Text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

namespace quaverly {

namespace {

bool isAscii(unsigned char byte) {
  return byte < 0x80;
}

size_t columnsOf(const Utf8Step& step) {
  if (step.codePoint < 0) return 1;
  // utf8proc gives 0 for marks and controls; the clamp keeps a negative result from turning into a
  // huge size_t.
  return static_cast<size_t>(std::max(0, utf8proc_charwidth(step.codePoint)));
}

}  // namespace

Utf8Step utf8StepAt(std::string_view text, size_t position) {
  // The position must lie before the end of the text, as the first byte is read unchecked.
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + position;
  if (isAscii(*bytes)) return {*bytes, 1};
  utf8proc_int32_t codePoint = -1;
  const utf8proc_ssize_t length =
      utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - position), &codePoint);
  if (length <= 0) return {-1, 1};
  return {codePoint, static_cast<size_t>(length)};
}

bool isValidUtf8(std::string_view text) {
  for (size_t position = 0; position < text.size();) {
    const Utf8Step step = utf8StepAt(text, position);
    if (step.codePoint < 0) return false;
    position += step.length;
  }
  return true;
}

bool isMultiByteUtf8(std::string_view text) {
  return isValidUtf8(text) &&
         std::any_of(text.begin(), text.end(), [](char c) { return !isAscii(c); });
}

void appendUtf8(std::string& text, int32_t codePoint) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(codePoint, bytes);
  text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

size_t displayColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t position = 0; position < text.size();) {
    const Utf8Step step = utf8StepAt(text, position);
    columns += columnsOf(step);
    position += step.length;
  }
  return columns;
}

size_t appendFittingColumns(std::string& out, std::string_view text, size_t room, bool& complete) {
  size_t used = 0;
  for (size_t start = 0; start < text.size();) {
    // One character as a reader sees it: a code point and whatever may not be parted
    // from it (combining marks, joiners); an invalid byte always stands alone.
    const Utf8Step first = utf8StepAt(text, start);
    size_t end = start + first.length;
    size_t columns = columnsOf(first);
    if (first.codePoint >= 0) {
      // The break rules need memory beyond one pair: flags, for instance, are made of regional
      // indicators taken two by two. The state therefore lasts for one character and starts at 0
      // for the next.
      utf8proc_int32_t state = 0;
      for (int32_t previous = first.codePoint; end < text.size();) {
        const Utf8Step next = utf8StepAt(text, end);
        if (next.codePoint < 0 ||
            utf8proc_grapheme_break_stateful(previous, next.codePoint, &state))
          break;
        end += next.length;
        // Summed by code point as in displayColumns, so a measured width and a cut one agree.
        columns += columnsOf(next);
        previous = next.codePoint;
      }
    }
    // With room 3 and two wide characters, the first uses 2 and the second would make 4, so 2 is
    // returned and one column stays free for the caller to fill.
    if (used + columns > room) {
      complete = false;
      return used;
    }
    out.append(text, start, end - start);
    used += columns;
    start = end;
  }
  complete = true;
  return used;
}

namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The lower case from `from` on, built in `scratch`: for the few letters whose lower
// case takes another number of bytes (İ to i).
void lowerCaseCopying(std::string& text, size_t from, std::string& scratch) {
  // The bytes before this position are already in lower case and are taken as they are.
  scratch.assign(text, 0, from);
  for (size_t position = from; position < text.size();) {
    const Utf8Step step = utf8StepAt(text, position);
    const int32_t lower = step.codePoint < 0 ? step.codePoint : utf8proc_tolower(step.codePoint);
    if (lower == step.codePoint) {
      scratch.append(text, position, step.length);
    } else {
      appendUtf8(scratch, lower);
    }
    position += step.length;
  }
  text.swap(scratch);
}

}  // namespace

void toLowerCase(std::string& text, std::string& scratch) {
  for (size_t position = 0; position < text.size();) {
    char& c = text[position];
    if (isAscii(c)) {
      c = lowerAscii(c);
      ++position;
      continue;
    }
    const Utf8Step step = utf8StepAt(text, position);
    // An invalid byte keeps its -1, compares equal below and so stays untouched.
    const int32_t lower = step.codePoint < 0 ? step.codePoint : utf8proc_tolower(step.codePoint);
    if (lower != step.codePoint) {
      utf8proc_uint8_t bytes[4];
      const auto length = static_cast<size_t>(utf8proc_encode_char(lower, bytes));
      // É and é both take two bytes and are swapped in place; the Kelvin sign takes three and its
      // k one, which would shift all that follows.
      if (length != step.length) return lowerCaseCopying(text, position, scratch);
      std::memcpy(text.data() + position, bytes, length);
    }
    position += step.length;
  }
}

bool holdsControlCharacter(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 32 || byte == 127) return true;
    // U+0080 to U+009F in UTF-8: 0xC2 and 0x80 to 0x9F.
    if (byte == 0xC2 && at + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::string withControlsShown(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 128 up pass, which keeps multi-byte characters whole; a line feed becomes \x0A.
    if (byte >= 32 && byte != 127) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += digits[byte >> 4];
    shown += digits[byte & 0x0F];
  }
  return shown;
}

}  // namespace quaverly
