/*
 * Rewrites a file by building its successor beside it, so that the old file keeps its name until
 * the new one is complete. prepareReplacement fills a temporary file with a head, a kept range of
 * the open file and a tail, and hands it over in a Replacement. putInPlace then flushes, closes
 * and renames it over the target, in that order. Until that rename succeeds, the destructor of the
 * Replacement deletes the temporary file. Failures are thrown as IoError.
 */
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

// Copies `length` bytes from `position` of `source` to the end of `target`.
void copyRange(HANDLE source, int64_t position, int64_t length, File& target) {
  // One buffer for each thread keeps 64 KB off the stack and lets two threads copy at once.
  static thread_local char buffer[1 << 16];
  while (length > 0) {
    // A range of 150000 bytes goes in pieces of 65536, 65536 and 18928.
    const size_t want =
        length < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(length) : sizeof buffer;
    const int64_t got = win32::readAt(source, position, buffer, want);
    if (got < 0) throw IoError::lastError();
    if (got == 0) throw IoError::ofKind(ErrorKind::other);  // the file shrank under the copy
    target.writeAll(buffer, static_cast<size_t>(got));
    // Moves on by what was read, not by what was asked for, so a short read only costs another
    // round.
    position += got;
    length -= got;
  }
}

}  // namespace

void File::truncate(int64_t length) {
  HANDLE file = static_cast<HANDLE>(handle_);
  LARGE_INTEGER zero{}, current{}, to{};
  to.QuadPart = length;
  // SetEndOfFile cuts at the file pointer, so the pointer goes to `length` first and back to the
  // caller's position afterwards.
  if (!SetFilePointerEx(file, zero, &current, FILE_CURRENT) ||
      !SetFilePointerEx(file, to, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    // The error is taken before the pointer is put back, since that call may change the last
    // error.
    const IoError error = IoError::lastError();
    SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
    throw error;
  }
  SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
  size_ = length;
}

Replacement::Replacement(Replacement&& other) noexcept
    : file_(std::move(other.file_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      targetPath_(std::move(other.targetPath_)),
      placed_(other.placed_),
      replaced_(other.replaced_) {
  // Marks the moved-from object as done; otherwise its destructor would delete the temporary file
  // that now belongs to this one.
  other.placed_ = true;
}

Replacement::~Replacement() {
  if (placed_) return;
  // Closed before the delete, which an open handle could hold up.
  if (file_.handle_) CloseHandle(static_cast<HANDLE>(file_.handle_));
  file_.handle_ = nullptr;
  RemoveFileQuietly(temporaryPath_);
}

void Replacement::putInPlace(bool synced) {
  // With `synced` true the caller has already flushed the new file, for instance through
  // SyncTogether.
  if (!synced) file_.sync();
  file_.close();
  // Windows renames nothing over an open file: the replaced one goes first.
  if (replaced_ && replaced_->handle_) {
    CloseHandle(static_cast<HANDLE>(replaced_->handle_));
    replaced_->handle_ = nullptr;
  }
  // A plain rename, so that the new file keeps the identity the run recorded for it.
  if (!MoveFileExW(win32::widePath(temporaryPath_).c_str(), win32::widePath(targetPath_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw IoError::lastError();
  // Set only after the rename: if that throws, the destructor still removes the temporary file,
  // though the handle of the replaced file is closed by then.
  placed_ = true;
}

void SyncTogether(const std::vector<File*>& files) {
  // The first failure throws and leaves the files after it unflushed.
  for (File* file : files)
    if (!FlushFileBuffers(static_cast<HANDLE>(file->handle_))) throw IoError::lastError();
}

Replacement File::prepareReplacement(const std::string& path, int64_t keepFrom, int64_t keepTo,
                                     std::string_view head, std::string_view tail) const {
  HANDLE old = static_cast<HANDLE>(handle_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(old, &info)) throw IoError::lastError();
  // The size comes from the open handle and not from size_, so the range is checked against the
  // file as it is now.
  const auto oldSize =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // An empty range, keepFrom equal to keepTo, is valid and leaves only head and tail.
  if (keepFrom < 0 || keepFrom > keepTo || keepTo > oldSize)
    throw IoError::fromErrno(kErrorInvalidParameter);

  std::string temporaryPath;
  File copy = createBeside(path, temporaryPath);
  // From here on the Replacement owns the temporary file, so a throw below removes it.
  Replacement replacement(std::move(copy), temporaryPath, NativePath(path));
  // A bare pointer: this File must still be alive when putInPlace closes its handle.
  replacement.replaced_ = this;
  File& target = replacement.file_;
  target.writeAll(head.data(), head.size());
  copyRange(old, keepFrom, keepTo - keepFrom, target);
  target.writeAll(tail.data(), tail.size());
  // Set after the last write, so that the writes do not put their own time over that of the old
  // file.
  if (!SetFileTime(static_cast<HANDLE>(target.handle_), &info.ftCreationTime,
                   &info.ftLastAccessTime, &info.ftLastWriteTime))
    throw IoError::lastError();
  // Keeping bytes 100 to 1000 with a head of 20 and a tail of 30 gives 900 + 50 = 950.
  target.size_ = keepTo - keepFrom + static_cast<int64_t>(head.size() + tail.size());
  target.mode_ = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return replacement;
}

void File::replaceAtomically(const std::string& path, int64_t keepFrom, int64_t keepTo,
                             std::string_view head, std::string_view tail) const {
  prepareReplacement(path, keepFrom, keepTo, head, tail).putInPlace(false);
}

}  // namespace quaverly::platform
