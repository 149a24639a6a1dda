/*
 * Holds the helpers on which the Windows code above rests: text and path conversion, reads and
 * writes at a given position, the walk over a folder, the write probe and the identity of a file.
 * A path passes through NativePath, then to UTF-16, and gets the long-path prefix if it needs one,
 * so callers should hand the system the result of widePath and not of toWide. readAt and writeAt
 * leave the cause of a failure in GetLastError, while NativePath throws.
 */
#include "platform/win32/Wide.h"

#include <atomic>

#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly::platform {

namespace win32 {

std::wstring toWide(std::string_view utf8) {
  // The conversion call fails on a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call measures and the second fills. As the length is passed, no terminator is
  // counted or written.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::wstring widePath(const std::string& path) {
  std::wstring wide = toWide(NativePath(path));
  // Folders get 12 characters less than files under the old limit.
  constexpr size_t kOldLimit = MAX_PATH - 12;
  // MAX_PATH is 260, so paths of up to 247 characters pass unchanged, as do those that already
  // have the prefix.
  if (wide.size() < kOldLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // The prefix turns off the system's handling of relative paths, "." and "..", so the path must
  // be made full first.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // Falls back to the plain path, and the caller's own system call then reports what is wrong.
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
  // "\\server\share\x" becomes "\\?\UNC\server\share\x": the two leading backslashes give way to
  // the prefix.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string folderOf(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  // Keeps the separator, so that the folder and the rest of the path join up again.
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

int64_t readAt(HANDLE file, int64_t position, void* buffer, size_t length) {
  LARGE_INTEGER zero{}, current{};
  // A read at an offset still moves the pointer of a synchronous handle, so the position is saved
  // here and put back below.
  if (!SetFilePointerEx(file, zero, &current, FILE_CURRENT)) return -1;
  OVERLAPPED at{};
  // The offset travels in two halves: 5 GiB is 0x140000000, which gives Offset 0x40000000 and
  // OffsetHigh 1.
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  DWORD got = 0;
  // ReadFile takes a 32-bit count, so one call reads at most 1 GiB; callers have to expect fewer
  // bytes than they asked for.
  const DWORD want = static_cast<DWORD>(length < (1u << 30) ? length : (1u << 30));
  const bool read = ReadFile(file, buffer, want, &got, &at);
  const DWORD error = read ? 0 : GetLastError();
  SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
  // With an explicit offset, a read at the end of the file fails with ERROR_HANDLE_EOF; here that
  // is 0 bytes and no error.
  if (read || error == ERROR_HANDLE_EOF) return got;
  SetLastError(error);
  return -1;
}

bool writeAt(HANDLE file, int64_t position, const void* buffer, size_t length) {
  LARGE_INTEGER zero{}, current{};
  if (!SetFilePointerEx(file, zero, &current, FILE_CURRENT)) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  DWORD error = 0;
  // Unlike readAt, goes on until everything is written. After a failure, earlier pieces may
  // already be in the file.
  while (length > 0 && error == 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(length < (1u << 30) ? length : (1u << 30));
    // A write that succeeds with no bytes is turned into an error, or the loop would never end.
    if (!WriteFile(file, bytes, want, &put, &at))
      error = GetLastError();
    else if (put == 0)
      error = ERROR_DISK_FULL;
    bytes += put;
    length -= put;
    position += put;
  }
  SetFilePointerEx(file, current, nullptr, FILE_BEGIN);
  // Set after the pointer is put back, so that the caller sees the error of the write.
  SetLastError(error);
  return error == 0;
}

bool forEachEntry(const std::string& folder, const EachEntry& each) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  // One pass over the folder that gives each entry's file index with its name; the
  // long names only, which the caller matches itself, since the system's own wildcards
  // match the short 8.3 names too.
  HANDLE listing = CreateFileW(widePath(path).c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (listing == INVALID_HANDLE_VALUE) return false;
  // Shared by all walks on this thread: `each` must not start another walk, which would overwrite
  // the entries still to be visited. The alignment suits the 64-bit fields of the records.
  alignas(8) static thread_local char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(listing, request, buffer, sizeof buffer)) {
    // The first request starts at the beginning of the folder; the later ones carry on from there.
    request = FileIdBothDirectoryInfo;
    for (size_t offset = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      // The name has no terminator and its length is in bytes: 10 bytes are 5 characters.
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..")
        each(toUtf8(name), entry->FileAttributes, static_cast<uint64_t>(entry->FileId.QuadPart));
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  // The loop ends on a failed call in either case; only ERROR_NO_MORE_FILES means that the whole
  // folder was seen. On false, some entries may already have been passed to `each`.
  const DWORD error = GetLastError();
  CloseHandle(listing);
  return error == ERROR_NO_MORE_FILES;
}

bool mayCreateIn(const std::string& folder) {
  static std::atomic<unsigned> probes{0};
  std::string probe = folder;
  if (!probe.empty() && probe.back() != '\\' && probe.back() != '/') probe += '\\';
  // The process id and the counter keep probes of several processes and threads apart, as
  // CREATE_NEW fails on a name in use.
  probe += std::string(kTemporaryPrefix) + "probe-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(probes++);
  HANDLE file = CreateFileW(widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closing also deletes the probe, because of FILE_FLAG_DELETE_ON_CLOSE.
  CloseHandle(file);
  return true;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  // FILETIME counts steps of 100 ns, hence the factor 100 below: the identity holds the write time
  // in nanoseconds.
  const auto written =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          (written - kFrom1601To1970) * 100,
          0,  // this record of a file keeps no change time
          info.nNumberOfLinks,
          !readOnly(info.dwFileAttributes)};
}

}  // namespace win32

std::string NativePath(const std::string& path) {
  // The system would read the path only up to a NUL, and so name another file.
  if (path.find('\0') != std::string::npos)
    throw IoError(kErrorInvalidName, "The path holds a NUL byte, which no file name can hold");
  // Slashes have to go because the system does not convert them in a path with the long-path
  // prefix.
  std::string native = path;
  for (char& c : native)
    if (c == '/') c = '\\';
  return native;
}

}  // namespace quaverly::platform
