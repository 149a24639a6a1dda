// The part of FolderScan that is the same on every platform.
#include "platform/FolderScan.h"

namespace quaverly::platform {

FileFacts FolderScan::inspect(const std::string& name, size_t tailBytes, size_t headBytes) const {
  FileFacts facts;
  inspect(name, tailBytes, headBytes, facts);
  return facts;
}

void FileFacts::clear() {
  openError = 0;
  kind = EntryKind::other;
  size = 0;
  writable = false;
  tail.clear();
  head.clear();
  identity = {};
  file.reset();
}

}  // namespace quaverly::platform
