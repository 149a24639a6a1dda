#pragma once
// Helpers shared by the Windows side of the platform layer: UTF-8 inside the program,
// UTF-16 at the API.
#include "platform/Platform.h"

#include "platform/File.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quaverly::platform::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// The path as the API takes it: every slash a backslash, and a path too long for the
// old limit of 260 characters made absolute and given the \\?\ prefix, which lifts it.
std::wstring widePath(const std::string& path);

// The folder part of a path, with its separator ("" when it has none).
std::string folderOf(const std::string& path);

// Reads up to `length` bytes at `position` without moving the file position; the
// count read (0 at the end), or -1 with the error in GetLastError.
int64_t readAt(HANDLE file, int64_t position, void* buffer, size_t length);
// Writes all of `length` bytes at `position` without moving the file position; false
// with the error in GetLastError.
bool writeAt(HANDLE file, int64_t position, const void* buffer, size_t length);

// Calls `each` for every entry of the folder but "." and ".." (long names, UTF-8), with
// its attributes and its file index; false when the folder cannot be listed.
using EachEntry =
    std::function<void(const std::string& name, DWORD attributes, uint64_t fileIndex)>;
bool forEachEntry(const std::string& folder, const EachEntry& each);

// Whether a file may be made in the folder: a probe file, created and removed at once.
// A folder's read-only attribute means nothing on Windows, so only the system decides.
bool mayCreateIn(const std::string& folder);

// A file's read-only attribute, checked by the program itself, since wine run as root
// writes through it.
inline bool readOnly(DWORD attributes) {
  return attributes != 0xFFFFFFFFu && (attributes & 0x01) && !(attributes & 0x10);
}

// FILETIME counts 100 ns from 1601; the program counts from 1970.
inline constexpr int64_t kFrom1601To1970 = 116444736000000000;  // in FILETIME ticks
inline constexpr int64_t kTicksPerSecond = 10000000;

// What the system's facts say of the file they describe: the volume and the file index
// stand for the device and the inode.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info);

// The codes the Windows side gives for what the system reports otherwise.
inline constexpr DWORD kErrorIsFolder = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED

}  // namespace quaverly::platform::win32
