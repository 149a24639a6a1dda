#pragma once
// One run at a time over a folder, across windows and processes: a lock that the system
// holds on an open lock file and lets go of when the holder ends, however it ends.
#include <cstdint>
#include <optional>
#include <string>

namespace quaverly::platform {

class FolderLock {
public:
  // Takes the lock on the file at `path`, creating it when missing; nothing when another
  // holder has it (another window, another process, or another lock in this one).
  // Throws IoError when the lock file cannot be opened.
  static std::optional<FolderLock> take(const std::string& path);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;

private:
  explicit FolderLock(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
};

}  // namespace quaverly::platform
