// Any bytes as "quaverly.ini", read and written under any section and key.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/ProfileFile.h"
#include "platform/IoError.h"

namespace {

// A name that the profile format can hold as it is: no line break, no "=", no "]",
// no blank at either end and not empty.
bool plainName(const std::string& name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '\t' ||
      name.back() == '\t' || name.front() == '[' || name.front() == ';')
    return false;
  for (char c : name)
    if (c == '\r' || c == '\n' || c == '=' || c == ']' || c == '\0' || c == '\t') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string contents = input.ConsumeRemainingBytesAsString();
  const std::string path = fuzz::scratchFolder() + "/quaverly.ini";
  fuzz::writeFile(path, contents);

  ProfileFile profile(path);
  if (profile.readString(section, key, "").size() > 1023)
    fuzz::invariantBroken("a value read is longer than 1023 characters");
  (void)profile.readInteger(section, key, -1);
  (void)profile.readBool("options", "c3", false);

  if (!plainName(section) || !plainName(key)) return 0;
  try {
    profile.writeString(section, key, "fuzz value");
  } catch (const IoError&) {
    fuzz::invariantBroken("writing into a writable folder failed");
  }
  if (profile.readString(section, key, "") != "fuzz value")
    fuzz::invariantBroken("a written value does not read back");
  return 0;
}
