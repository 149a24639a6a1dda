#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

// Copies `length` bytes from `position` of `source` to the end of `target`.
void copyRange(HANDLE source, int64_t position, int64_t length, File& target) {
  static thread_local char buffer[1 << 16];
  while (length > 0) {
    const size_t want = length < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(length)
                                                                     : sizeof buffer;
    const int64_t got = win32::readAt(source, position, buffer, want);
    if (got < 0) throw IoError::lastError();
    if (got == 0) throw IoError::ofKind(ErrorKind::other);  // the file shrank under the copy
    target.writeAll(buffer, static_cast<size_t>(got));
    position += got;
    length -= got;
  }
}

}  // namespace

void File::truncate(int64_t length) {
  HANDLE file = static_cast<HANDLE>(handle_);
  LARGE_INTEGER zero{}, current{}, to{};
  to.QuadPart = length;
  if (!SetFilePointerEx(file, zero, &current, FILE_CURRENT) ||
      !SetFilePointerEx(file, to, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    const IoError error = IoError::lastError();
    SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
    throw error;
  }
  SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
  size_ = length;
}

void File::replaceAtomically(const std::string& path, int64_t keepFrom, int64_t keepTo,
                             std::string_view head, std::string_view tail) const {
  HANDLE old = static_cast<HANDLE>(handle_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(old, &info)) throw IoError::lastError();
  const auto oldSize =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  if (keepFrom < 0 || keepFrom > keepTo || keepTo > oldSize)
    throw IoError::fromErrno(kErrorInvalidParameter);

  std::string temporaryPath;
  File temporary = createBeside(path, temporaryPath);
  try {
    temporary.writeAll(head.data(), head.size());
    copyRange(old, keepFrom, keepTo - keepFrom, temporary);
    temporary.writeAll(tail.data(), tail.size());
    if (!SetFileTime(static_cast<HANDLE>(temporary.handle_), &info.ftCreationTime,
                     &info.ftLastAccessTime, &info.ftLastWriteTime))
      throw IoError::lastError();
    temporary.sync();
    temporary.close();
  } catch (...) {
    temporary.close();
    RemoveFileQuietly(temporaryPath);
    throw;
  }
  // Windows renames nothing over an open file: this handle goes first, and comes back
  // on whichever file the path names afterwards, the new one or, after a failure, the old.
  CloseHandle(old);
  handle_ = nullptr;
  auto reopen = [&] {
    File again;
    if (again.open(NativePath(path), openMode_) == 0) std::swap(handle_, again.handle_);
  };
  try {
    PutInPlace(temporaryPath, path);
  } catch (...) {
    RemoveFileQuietly(temporaryPath);
    reopen();
    throw;
  }
  reopen();
}

}  // namespace quaverly::platform
