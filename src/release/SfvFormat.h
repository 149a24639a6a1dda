#pragma once
// The lines of an SFV file: "name CRC" with the CRC-32 as eight hexadecimal digits,
// comment lines that begin with ";", and blank lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly {

struct SfvEntry {
  std::string name;
  uint32_t crc = 0;
};

// "name 1A2B3C4D", upper-case digits, without its line end.
std::string sfvLine(std::string_view name, uint32_t crc);
// The comment line that opens the SFV files of this program: "; Quaverly 1.1".
std::string sfvHeaderLine();

struct SfvListing {
  std::vector<SfvEntry> entries;  // in the order of the file
  int unreadable = 0;             // lines that are neither comments nor "name CRC"
};

// Reads every line: a line ends at LF, CR LF or CR; comment and blank lines are
// skipped; the CRC is the last blank-separated word, in either case; the name is what
// stands before it, blanks inside it kept.
SfvListing parseSfv(std::string_view bytes);

}  // namespace quaverly
