/*
 * Turns profile text held in memory into lines that carry byte offsets, and builds edited text
 * from those offsets, without touching a file. A line's bounds are found first and its kind
 * second, and the scan goes on from the line's `next`. Single lookups and edits share the same
 * path, splitLines and then locate, so reader and writer agree on which of several duplicates
 * counts. Names in the lines are views into the text passed in, so that text must outlive them
 * unchanged.
 */
#include "core/ProfileFormat.h"

#include <cstdint>

namespace quaverly::profile {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// First and one-past-last non-blank position of text[begin, end).
void trimBlanks(std::string_view text, size_t& begin, size_t& end) {
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
}

// Needs `begin` and `end` set already. A line that fits neither form keeps the kind `other`. No
// comment sign is known here, so "; a=1" is a key line named "; a".
void classify(std::string_view text, Line& line) {
  size_t first = line.begin, last = line.end;
  trimBlanks(text, first, last);
  if (first == last) return;
  if (text[first] == '[') {
    // The name runs to the last "]" of the line, so "[a]b]" is section "a]b". The
    // search stays inside the line: a file of lines without one must not cost the
    // square of its length.
    const size_t inLine = text.substr(first, line.end - first).rfind(']');
    // An unclosed bracket ends the matter before "=" is looked for, so "[a=b" is no key line.
    if (inLine == std::string_view::npos || inLine == 0) return;
    const size_t close = first + inLine;
    size_t nameBegin = first + 1, nameEnd = close;
    trimBlanks(text, nameBegin, nameEnd);
    line.kind = Line::Kind::section;
    line.name = text.substr(nameBegin, nameEnd - nameBegin);
    return;
  }
  // The first "=" splits the line, so "a=b=c" has the value "b=c".
  const size_t equals = text.substr(0, line.end).find('=', first);
  if (equals == std::string_view::npos) return;
  size_t nameBegin = first, nameEnd = equals;
  trimBlanks(text, nameBegin, nameEnd);
  line.kind = Line::Kind::key;
  line.name = text.substr(nameBegin, nameEnd - nameBegin);
  line.valueBegin = equals + 1;
  line.valueEnd = line.end;
  // When only blanks follow "=", the begin runs up to the end: an empty value is an empty range at
  // the line's end, and withValue inserts there.
  trimBlanks(text, line.valueBegin, line.valueEnd);
}

bool isBlankLine(std::string_view text, const Line& line) {
  for (size_t i = line.begin; i < line.end; ++i)
    if (!isBlank(text[i])) return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At least one digit and nothing else, within `limit`.
std::optional<uint64_t> parseDigits(std::string_view digits, int base, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t number = 0;
  for (char c : digits) {
    const int digit = hexDigit(c);
    // hexDigit knows the letters whatever the base, so this test is what refuses "1a" as a
    // decimal.
    if (digit < 0 || digit >= base) return std::nullopt;
    number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checking after each digit keeps `number` within 32 bits for the limits used here, so the
    // next multiplication cannot overflow 64 bits.
    if (number > limit) return std::nullopt;
  }
  return number;
}

constexpr uint64_t kLargestPattern = 0xFFFFFFFFu;

int fromPattern(uint64_t pattern) {
  return static_cast<int>(static_cast<uint32_t>(pattern));
}

// The line that begins at `position`, classified.
Line lineAt(std::string_view text, size_t position) {
  Line line;
  line.begin = position;
  line.end = text.find_first_of("\r\n", position);
  if (line.end == std::string_view::npos) {
    line.end = line.next = text.size();
  } else if (text[line.end] == '\r' && line.end + 1 < text.size() && text[line.end + 1] == '\n') {
    // CR LF is one line end; taken as two, it would add an empty line after each line.
    line.next = line.end + 2;
  } else {
    line.next = line.end + 1;
  }
  classify(text, line);
  return line;
}

}  // namespace

// Each `next` lies beyond its line's begin, so the loop ends. Text that ends in a line end gives
// no extra empty line: "a=1\r\n" is one line.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  for (size_t position = 0; position < text.size(); position = lines.back().next)
    lines.push_back(lineAt(text, position));
  return lines;
}

// Duplicate keys are all returned, in file order; ProfileFile::readSection keeps the first.
std::vector<Line> keysOfSection(std::string_view text, std::string_view section) {
  std::vector<Line> keys;
  bool inside = false;
  for (size_t position = 0; position < text.size();) {
    const Line line = lineAt(text, position);
    position = line.next;
    if (line.kind == Line::Kind::section) {
      if (inside) break;  // only the first section of a name counts
      inside = sameName(line.name, section);
    } else if (inside && line.kind == Line::Kind::key) {
      keys.push_back(line);
    }
  }
  return keys;
}

// Bytes beyond ASCII must match exactly.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].kind == Line::Kind::section && sameName(lines[i].name, section)))
    ++i;
  if (i == lines.size()) return place;
  place.section = i;
  for (++i; i < lines.size() && lines[i].kind != Line::Kind::section; ++i) {
    if (!place.key && lines[i].kind == Line::Kind::key && sameName(lines[i].name, key))
      place.key = i;
  }
  // The scan goes on after the key is found because this index bounds the section; for the last
  // section it is the number of lines.
  place.sectionEnd = i;
  return place;
}

// The size test keeps a lone quote from matching itself. Only the outer pair goes, and the cut
// counts bytes after that.
std::string readValue(std::string_view text, const Line& keyLine) {
  std::string_view value = text.substr(keyLine.valueBegin, keyLine.valueEnd - keyLine.valueBegin);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kMaxValueLength));
}

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = splitLines(text);
  const Place place = locate(lines, section, key);
  if (!place.key) return std::nullopt;
  return readValue(text, lines[*place.key]);
}

std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value) {
  const std::vector<Line> lines = splitLines(text);
  const Place place = locate(lines, section, key);
  std::string result;

  if (place.key) {
    const Line& line = lines[*place.key];
    // The comparison uses what a reader gets, so setting a to 1 where the file has a="1" changes
    // nothing and the quotes stay.
    if (readValue(text, line) == value) return std::nullopt;
    // Only the value changes: the key's spelling, the blanks around "=" and the line end stay.
    result.append(text.substr(0, line.valueBegin));
    result.append(value);
    // Resuming at the line's end drops blanks after the old value: "a = 1  " set to 2 becomes "a =
    // 2".
    result.append(text.substr(line.end));
    return result;
  }

  const std::string newKeyLine =
      std::string(key) + "=" + std::string(value) + std::string(kLineEnd);
  if (place.section) {
    // A new key follows the section's last non-blank line, so the blank lines that part
    // it from the next section stay below it.
    size_t after = *place.section;
    // With nothing but blank lines in the section, `after` stays on its header and the key goes
    // right below it.
    for (size_t i = after + 1; i < place.sectionEnd; ++i)
      if (!isBlankLine(text, lines[i])) after = i;
    const Line& line = lines[after];
    result.append(text.substr(0, line.next));
    if (line.next == line.end) result.append(kLineEnd);  // the file's last line had no line end
    result.append(newKeyLine);
    result.append(text.substr(line.next));
    return result;
  }

  result.append(text);
  // Without this, the new header would join an unfinished last line; empty text gets no leading
  // line end.
  if (!result.empty() && result.back() != '\n' && result.back() != '\r') result.append(kLineEnd);
  result.append("[").append(section).append("]").append(kLineEnd);
  result.append(newKeyLine);
  return result;
}

std::optional<int> parseInteger(std::string_view value) {
  // The prefix must come first: "-0x10" goes on to the decimal branch and fails at the "x".
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    const auto pattern = parseDigits(value.substr(2), 16, kLargestPattern);
    if (!pattern) return std::nullopt;
    return fromPattern(*pattern);
  }
  size_t i = 0;
  while (i < value.size() && isBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i < value.size() && value[i] == '$') {
    const auto pattern = parseDigits(value.substr(i + 1), 16, kLargestPattern);
    if (!pattern) return std::nullopt;
    const uint32_t bits = static_cast<uint32_t>(*pattern);
    // Unsigned subtraction wraps, so "-$1" becomes 0xFFFFFFFF, which is -1.
    return fromPattern(negative ? 0u - bits : bits);
  }
  // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  const auto magnitude = parseDigits(value.substr(i), 10, limit);
  if (!magnitude) return std::nullopt;
  // Negating in 64 bits lets the magnitude 2147483648 through, which an int cannot hold before its
  // sign is applied.
  return negative ? static_cast<int>(-static_cast<int64_t>(*magnitude))
                  : static_cast<int>(*magnitude);
}

}  // namespace quaverly::profile
