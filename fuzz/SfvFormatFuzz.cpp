// Any bytes as an SFV file: every entry read has a name without a line end and gives
// the same entry again when written as a line.
#include "FuzzSupport.h"
#include "release/SfvFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  const SfvListing listing = parseSfv(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const SfvEntry& entry : listing.entries) {
    if (entry.name.empty()) fuzz::invariantBroken("an entry without a name");
    if (entry.name.find_first_of("\r\n") != std::string::npos)
      fuzz::invariantBroken("a name holding a line end");
    const SfvListing again = parseSfv(sfvLine(entry.name, entry.crc));
    if (again.entries.size() != 1 || again.entries[0].name != entry.name ||
        again.entries[0].crc != entry.crc)
      fuzz::invariantBroken("a written line does not read back as its entry");
  }
  return 0;
}
