/*
 * Turns names and CRCs into the lines of an SFV file, and the bytes of such a file back into
 * entries. The reader takes more than the writer makes: either case of digits, tabs, and blanks
 * around a line. A line it cannot use is counted and does not stop the reading.
 */
#include "release/SfvFormat.h"

#include <cstdio>

#ifndef QUAVERLY_VERSION
// A build that sets no version still compiles and writes "; Quaverly unknown".
#define QUAVERLY_VERSION "unknown"
#endif

namespace quaverly {

namespace {

constexpr size_t kCrcDigits = 8;
constexpr char kCommentMark = ';';

// Exactly eight digits fill the 32 bits, so the shift loses none. "0000001F" becomes 1, then 1 *
// 16 + 15 = 31.
std::optional<uint32_t> hexCrc(std::string_view digits) {
  if (digits.size() != kCrcDigits) return std::nullopt;
  uint32_t crc = 0;
  for (const char c : digits) {
    int value;
    if (c >= '0' && c <= '9')
      value = c - '0';
    else if (c >= 'A' && c <= 'F')
      value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      value = c - 'a' + 10;
    else
      return std::nullopt;
    crc = crc << 4 | static_cast<uint32_t>(value);
  }
  return crc;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string sfvLine(std::string_view name, uint32_t crc) {
  char digits[kCrcDigits + 1];
  // Padded with zeros, as hexCrc refuses fewer than eight digits: 31 is written as "0000001F". The
  // buffer has one more place for the closing NUL.
  std::snprintf(digits, sizeof digits, "%08X", crc);
  std::string line(name);
  line += ' ';
  line += digits;
  return line;
}

std::string sfvHeaderLine() {
  return std::string("; Quaverly ") + QUAVERLY_VERSION;
}

SfvListing parseSfv(std::string_view bytes) {
  SfvListing listing;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    // The last line may lack a line end; start then passes the size and the loop stops.
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = trimmed(bytes.substr(start, end - start));
    start = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
      ++start;
    if (line.empty() || line.front() == kCommentMark) continue;
    // Splitting at the last blank keeps those in the name: "01 My Song.flac 1A2B3C4D" gives "01 My
    // Song.flac". A line with a CRC alone has no blank left after trimming and counts as
    // unreadable.
    const size_t split = line.find_last_of(" \t");
    const std::optional<uint32_t> crc =
        split == std::string_view::npos ? std::nullopt : hexCrc(line.substr(split + 1));
    const std::string_view name = crc ? trimmed(line.substr(0, split)) : std::string_view{};
    if (!crc || name.empty()) {
      ++listing.unreadable;
      continue;
    }
    listing.entries.push_back({std::string(name), *crc});
  }
  return listing;
}

}  // namespace quaverly
