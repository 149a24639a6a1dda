#include "platform/FolderLock.h"

#include "platform/IoError.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

// The lock is the lock file opened without sharing: another open of it, from another
// window of this process or from another process, fails with a sharing violation until
// the holder closes it, as the system does when the holder ends, however it ends.
std::optional<FolderLock> FolderLock::take(const std::string& path) {
  HANDLE file = CreateFileW(win32::widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return FolderLock(reinterpret_cast<intptr_t>(file));
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return std::nullopt;
  throw IoError::fromErrno(static_cast<int>(error));
}

FolderLock::~FolderLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

}  // namespace quaverly::platform
