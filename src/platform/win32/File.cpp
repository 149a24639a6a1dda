/*
 * Implements File over a Windows handle, and the whole-file operations built on it. File::open
 * reports failure as a code, which the constructor turns into an exception and openExisting partly
 * into an empty result. Replacing a file follows a fixed order: createBeside makes a temporary
 * file by the target, the bytes are written, synced and closed, and PutInPlace swaps it in. A File
 * owns its handle, null meaning none, and a move hands that ownership on.
 */
#include "platform/File.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/IoError.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

[[noreturn]] void throwLastError() {
  throw IoError::lastError();
}

HANDLE handleOf(void* handle) {
  return static_cast<HANDLE>(handle);
}

// Sharing deletion lets a file be renamed, replaced or deleted while a File holds it open;
// refresh() checks for a deletion.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The failure of an open that found a device rather than a file; never a system code.
constexpr int kNotRegular = -1;

// The error of a failed open, naming the file where the system's text would not.
IoError openFailure(int failure, const std::string& path) {
  if (failure != kNotRegular) return IoError::fromErrno(failure);
  return IoError(kErrorInvalidParameter,
                 NativePath(path) +
                     " is not a regular file but a device; Quaverly reads and "
                     "replaces only regular files");
}

// What the program's read-only rule says of opening `path` for writing: a file whose
// read-only attribute is set is refused, a folder is not a file; 0 when neither holds.
DWORD writeRefusal(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A path whose attributes can't be read is not refused here; the create that follows reports any
  // real error.
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return win32::kErrorIsFolder;
  return win32::readOnly(attributes) ? ERROR_ACCESS_DENIED : 0;
}

}  // namespace

// Returns 0 or a failure code, and sets the members only once every check has passed, so a failed
// open leaves nothing to close. Call it on a File without a handle: an earlier one would be
// overwritten, not closed.
int File::open(const std::string& native, OpenMode mode) {
  const std::wstring path = win32::widePath(native);
  // A folder is looked for first because CreateFileW, opened this way, would answer a plain
  // "access denied" for it.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return static_cast<int>(win32::kErrorIsFolder);
  if (mode != OpenMode::read && win32::readOnly(attributes)) return ERROR_ACCESS_DENIED;
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING, flags = FILE_ATTRIBUTE_NORMAL;
  if (mode == OpenMode::readWrite) access = GENERIC_READ | GENERIC_WRITE;
  if (mode == OpenMode::create) {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    // Emptying a hidden or system file must name those attributes, or the system refuses.
    if (attributes != INVALID_FILE_ATTRIBUTES)
      flags = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    // An existing file with none of the three attributes leaves 0 here.
    if (flags == 0) flags = FILE_ATTRIBUTE_NORMAL;
  }
  HANDLE file = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  // What is read or written in place is a file on a disk, not a device such as NUL or
  // CON, which a name of that stem opens.
  if (mode != OpenMode::create && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kNotRegular;
  }
  // Size and attributes come from the handle, so they describe the file that was opened even if
  // its name has since passed to another.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return static_cast<int>(error);
  }
  handle_ = file;
  openMode_ = mode;
  // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
  size_ =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  mode_ = info.dwFileAttributes;
  return 0;
}

FileIdentity File::identity() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handleOf(handle_), &info)) throwLastError();
  return win32::identityOf(info);
}

void File::setModified(int64_t nanoseconds) {
  // A tick is 100 ns, so one second (1000000000) is 10000000 ticks before the shift to the 1601
  // epoch; a remainder under 100 ns is dropped.
  const auto ticks = static_cast<uint64_t>(nanoseconds / 100 + win32::kFrom1601To1970);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null arguments leave the creation and access times alone. The handle needs write access,
  // so a File opened for reading throws here.
  if (!SetFileTime(handleOf(handle_), nullptr, nullptr, &written)) throwLastError();
}

// Windows keeps no small limit of open handles as POSIX does of descriptors.
size_t OpenFilesAvailable() {
  return 8192;
}

// Judges by the attributes last stored by open() or refresh(), not by the access the handle was
// opened with.
bool File::writable() const {
  return !win32::readOnly(mode_);
}

bool File::refresh() {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_STANDARD_INFO standard{};
  // A deleted file lives on while a handle is open, so a pending deletion or a link count of 0
  // also counts as gone. On false the old size and mode stay.
  if (!handle_ || !GetFileInformationByHandle(handleOf(handle_), &info) ||
      !GetFileInformationByHandleEx(handleOf(handle_), FileStandardInfo, &standard,
                                    sizeof standard) ||
      standard.DeletePending || info.nNumberOfLinks == 0)
    return false;
  size_ = standard.EndOfFile.QuadPart;
  mode_ = info.dwFileAttributes;
  return true;
}

File::File(const std::string& path, OpenMode mode) {
  if (const int failure = open(NativePath(path), mode)) throw openFailure(failure, path);
}

// An empty path, an invalid name, a folder and anything of kind notFound give no File; other
// failures, such as denied access, throw.
std::optional<File> File::openExisting(const std::string& path, OpenMode mode) {
  if (path.empty()) return std::nullopt;
  File file;
  const int failure = file.open(NativePath(path), mode);
  if (failure == 0) return file;
  // kNotRegular (-1) becomes 4294967295 here, matches no case and so throws with the text about
  // devices.
  switch (static_cast<DWORD>(failure)) {
    case ERROR_INVALID_NAME:
    case win32::kErrorIsFolder: return std::nullopt;
    default:
      if (errorKind(failure) == ErrorKind::notFound) return std::nullopt;
      throw openFailure(failure, path);
  }
}

File::~File() {
  if (handle_) CloseHandle(handleOf(handle_));
}

File::File(File&& other) noexcept
    : handle_(other.handle_), openMode_(other.openMode_), size_(other.size_), mode_(other.mode_) {
  // Without this both objects would close the same handle.
  other.handle_ = nullptr;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The handle held so far is closed first; unlike in close(), a failure of that is ignored.
    if (handle_) CloseHandle(handleOf(handle_));
    handle_ = other.handle_;
    openMode_ = other.openMode_;
    size_ = other.size_;
    mode_ = other.mode_;
    other.handle_ = nullptr;
  }
  return *this;
}

void File::seek(int64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = position;
  if (!SetFilePointerEx(handleOf(handle_), to, nullptr, FILE_BEGIN)) throwLastError();
}

size_t File::readSome(void* buffer, size_t length) {
  DWORD got = 0;
  // ReadFile counts in a DWORD, so one call asks for at most 1 GiB. A shorter result is normal,
  // and 0 means the end of the file; callers loop until then.
  const DWORD want = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
  if (!ReadFile(handleOf(handle_), buffer, want, &got, nullptr)) throwLastError();
  return got;
}

// Fills the whole buffer or throws, looping because one read may bring less than asked. After a
// throw the buffer may be partly filled; a length of 0 reads nothing.
void File::readExactAt(int64_t position, void* buffer, size_t length) {
  if (position < 0) throw IoError::fromErrno(ERROR_NEGATIVE_SEEK);
  auto* bytes = static_cast<char*>(buffer);
  while (length > 0) {
    const int64_t got = win32::readAt(handleOf(handle_), position, bytes, length);
    if (got < 0) throwLastError();
    if (got == 0) throw IoError(kErrorHandleEof, "Reached the end of the file");
    bytes += got;
    length -= static_cast<size_t>(got);
    position += got;
  }
}

void File::writeAllAt(int64_t position, const void* buffer, size_t length) {
  if (position < 0) throw IoError::fromErrno(ERROR_NEGATIVE_SEEK);
  if (!win32::writeAt(handleOf(handle_), position, buffer, length)) throwLastError();
}

// Writes at the file pointer, which each call moves on. 2.5 GiB goes out in at least three calls:
// 1, 1 and 0.5 GiB.
void File::writeAll(const void* buffer, size_t length) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (length > 0) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
    if (!WriteFile(handleOf(handle_), bytes, want, &put, nullptr)) throwLastError();
    // A write that succeeds with no bytes put would otherwise repeat forever.
    if (put == 0) throw IoError::ofKind(ErrorKind::diskFull);
    bytes += put;
    length -= put;
  }
}

void File::sync() {
  if (!FlushFileBuffers(handleOf(handle_))) throwLastError();
}

void File::close() {
  HANDLE file = handleOf(handle_);
  // Cleared before closing, so that neither the destructor nor a second close() closes the handle
  // again, even when this close fails.
  handle_ = nullptr;
  if (file && !CloseHandle(file)) throwLastError();
}

// The temporary file is put in the target's folder so that the final swap is a rename within one
// volume, not a copy. On success the caller owns both the open File and the file at
// `temporaryPath`, and must swap it in or remove it; on a throw `temporaryPath` is unchanged.
File File::createBeside(const std::string& path, std::string& temporaryPath) {
  const std::string native = NativePath(path);
  if (const DWORD refusal = writeRefusal(win32::widePath(native)))
    throw IoError::fromErrno(static_cast<int>(refusal));
  static std::atomic<unsigned> made{0};
  for (int attempt = 0;; ++attempt) {
    LARGE_INTEGER ticks{};
    QueryPerformanceCounter(&ticks);
    char suffix[40];
    // The process id separates programs, and the counter separates threads that read the same
    // tick.
    std::snprintf(suffix, sizeof suffix, "%lx-%llx-%x", GetCurrentProcessId(),
                  static_cast<unsigned long long>(ticks.QuadPart), made++);
    const std::string temporary = win32::folderOf(native) + kTemporaryPrefix + suffix;
    // CREATE_NEW makes the name exclusively, so it never opens anything that was there.
    HANDLE handle = CreateFileW(win32::widePath(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                                kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Only a taken name is retried: attempts 0 to 99 go on, and the 101st failure throws.
      if (GetLastError() == ERROR_FILE_EXISTS && attempt < 100) continue;
      throwLastError();
    }
    File file;
    file.handle_ = handle;
    file.openMode_ = OpenMode::create;
    temporaryPath = temporary;
    return file;
  }
}

// A folder or link at the target is refused rather than replaced; LinkTarget gives the path behind
// a link. When this throws, removing the temporary file is left to the caller.
void PutInPlace(const std::string& temporaryPath, const std::string& path) {
  const std::wstring target = win32::widePath(path), temporary = win32::widePath(temporaryPath);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    throw IoError::ofKind(ErrorKind::exists);
  // ReplaceFileW keeps what belongs to the old file (its attributes, its permissions,
  // its creation time); a file system without it still replaces in one rename.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr))
    return;
  // Reached when there is no target yet or ReplaceFileW failed. WRITE_THROUGH makes the call wait
  // until the move is on the disk.
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throwLastError();
}

void RemoveFile(const std::string& path) {
  // A file that is already gone counts as removed.
  if (!DeleteFileW(win32::widePath(path).c_str()) &&
      errorKind(static_cast<int>(GetLastError())) != ErrorKind::notFound)
    throwLastError();
}

std::string MoveAside(const std::string& path, const std::string& suffix) {
  for (int number = 1;; ++number) {
    // With the suffix ".old", "a.txt" is tried as "a.txt.old", then "a.txt.old-2", "a.txt.old-3"
    // and so on, until a name is free or the move fails for another reason.
    std::string aside = path + suffix;
    if (number > 1) aside.append("-").append(std::to_string(number));
    if (MoveFileA(path, aside)) return aside;
    if (errorKind(static_cast<int>(GetLastError())) != ErrorKind::exists) throwLastError();
  }
}

std::string LinkTarget(const std::string& path) {
  const std::wstring wide = win32::widePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return NativePath(path);
  // The system follows the whole chain when it opens the file; a target that is not
  // there (yet) leaves the link's own path.
  const std::string target = CanonicalPath(path);
  return target.empty() ? NativePath(path) : target;
}

std::string CanonicalPath(const std::string& path) {
  // Access 0 is enough to ask for the name, and BACKUP_SEMANTICS is what lets a folder be opened.
  // An empty path stands for the current folder.
  HANDLE entry = CreateFileW(win32::widePath(path.empty() ? "." : path).c_str(), 0, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return {};
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(entry, full.data(), static_cast<DWORD>(full.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // If the buffer is too small, the result is the size needed; on success it is the length without
  // the NUL, which is less than the buffer's size.
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFinalPathNameByHandleW(entry, full.data(), static_cast<DWORD>(full.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(entry);
  // Checked again because the entry may have been renamed to something longer between the two
  // calls.
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  // The system answers with the \\?\ form; the program shows and joins the plain one.
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
    full = L"\\\\" + full.substr(8);
  else if (full.rfind(L"\\\\?\\", 0) == 0)
    full = full.substr(4);
  // By now \\?\UNC\host\share has become \\host\share (8 characters cut, 2 put back) and
  // \\?\C:\Music has become C:\Music (4 cut).
  return win32::toUtf8(full);
}

// Ignores failure, so a cleanup in a catch block can't replace the error being handled.
void RemoveFileQuietly(const std::string& path) {
  DeleteFileW(win32::widePath(path).c_str());
}

// The result, not the contents, tells failure from an empty file: both leave `contents` empty, but
// the empty file returns true.
bool ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  std::optional<File> file;
  try {
    file = File::openExisting(path, OpenMode::read);
    if (!file) return false;
    // The size only reserves room. Reading goes on until 0 bytes come, so a file that grew
    // meanwhile is still read to its end.
    contents.reserve(static_cast<size_t>(file->size()));
    char buffer[65536];
    for (size_t got; (got = file->readSome(buffer, sizeof buffer)) > 0;)
      contents.append(buffer, got);
  } catch (const IoError&) {
    // Drops what was read before the failure, so no caller sees half a file.
    contents.clear();
    return false;
  }
  return true;
}

// Until PutInPlace the target is untouched, so a failed write or a throw from `betweenParts`
// leaves the old file whole. Empty contents skip the loop and put an empty file in place.
void ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           const std::function<void()>& betweenParts) {
  std::string temporary;
  File file = File::createBeside(path, temporary);
  try {
    constexpr size_t kPart = size_t{1} << 20;
    while (!contents.empty()) {
      // 2.5 MiB is written as parts of 1, 1 and 0.5 MiB, with `betweenParts` called twice, not
      // after the last.
      const size_t part = std::min(contents.size(), kPart);
      file.writeAll(contents.data(), part);
      contents.remove_prefix(part);
      if (betweenParts && !contents.empty()) betweenParts();
    }
    // The bytes must reach the disk before the swap, or a power cut could leave the target's name
    // on an incomplete file.
    file.sync();
    file.close();
    PutInPlace(temporary, path);
  } catch (...) {
    file.close();  // a close that fails leaves only the temporary file, removed next
    RemoveFileQuietly(temporary);
    throw;
  }
}

}  // namespace quaverly::platform
