// The part of File that is the same on every platform, over the calls that each side
// makes to its own system.
#include "platform/File.h"

#include "platform/IoError.h"

namespace quaverly::platform {

void File::readExact(void* buffer, size_t length) {
  auto* bytes = static_cast<char*>(buffer);
  while (length > 0) {
    const size_t got = readSome(bytes, length);
    if (got == 0) throw IoError(kErrorHandleEof, "Reached the end of the file");
    bytes += got;
    length -= got;
  }
}

Replacement::Replacement(File file, std::string temporaryPath, std::string targetPath)
    : file_(std::move(file)),
      temporaryPath_(std::move(temporaryPath)),
      targetPath_(std::move(targetPath)) {}

}  // namespace quaverly::platform
