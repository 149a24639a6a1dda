#pragma once
// The byte-level rules of the profile file, in one place for its reader and its writer.
// They follow the Windows private-profile service: lines end at CR LF, a lone CR or a
// lone LF; blanks are spaces and tabs; names compare without regard to ASCII case.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly::profile {

// The longest value a reader gets back; longer values are cut.
constexpr size_t kMaxValueLength = 1023;

// The line end that the writer puts after every line it adds.
constexpr std::string_view kLineEnd = "\r\n";

// One line of a file: its text runs from `begin` to `end`, its line end (none on a last
// line without one) from `end` to `next`.
struct Line {
  enum class Kind { other, section, key };
  Kind kind = Kind::other;
  size_t begin = 0, end = 0, next = 0;
  std::string_view name;                // a section's or a key's name, without blanks around it
  size_t valueBegin = 0, valueEnd = 0;  // a key's value as written, without blanks around it
};

std::vector<Line> splitLines(std::string_view text);
// The key lines of the first section named `section`, in one pass that keeps no other
// line, so that a huge file costs no more than its bytes.
std::vector<Line> keysOfSection(std::string_view text, std::string_view section);

bool sameName(std::string_view a, std::string_view b);

// Where a key of a section stands, as line indexes. Only the first section of a name
// counts, and within it only the first line of a key.
struct Place {
  std::optional<size_t> section;  // the section's own line
  size_t sectionEnd = 0;          // the first line after the section
  std::optional<size_t> key;      // the key's line
};
Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key);

// A key's value as a reader gets it: one pair of matching quotes removed, then cut.
std::string readValue(std::string_view text, const Line& keyLine);

// The value of `key` in `section` of `text`, or nothing when the section or key is missing.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// `text` with `key` of `section` set to `value`, every other byte kept; nothing when the
// key already holds that value, so that the caller need not write at all.
std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value);

// An integer value: "0x" or "0X" and hexadecimal digits, or a signed decimal with
// leading blanks (also "$" and hexadecimal digits); nothing for any other text or an
// overflow. Hexadecimal digits give a 32-bit pattern, so 0xFFFFFFFF is -1.
std::optional<int> parseInteger(std::string_view value);

}  // namespace quaverly::profile
