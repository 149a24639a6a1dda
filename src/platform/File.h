#pragma once
// The one way the system opens a file. Every open for writing goes through here, so
// the read-only rule holds for tags, text files and settings alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quaverly::platform {

enum class OpenMode {
  read,       // an existing file, for reading
  readWrite,  // an existing file, for reading and writing in place
  create,     // a new or emptied file, for writing
};

// An open file; every failure throws IoError with errno and its text.
class File {
public:
  File(const std::string& path, OpenMode mode);
  // An existing file, or nothing when there is no file of that name (a missing path, an
  // empty name or a folder). Other failures, a read-only file among them, throw.
  static std::optional<File> openExisting(const std::string& path, OpenMode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The size when the file was opened.
  int64_t size() const { return size_; }
  void seek(int64_t position);
  // Transfers at a position without moving the file position; a negative position
  // fails (EINVAL), as a seek before the start of the file does.
  void readExactAt(int64_t position, void* buffer, size_t length);
  void writeAllAt(int64_t position, const void* buffer, size_t length);
  // Reads exactly `length` bytes; fewer (the end of the file) is an error.
  void readExact(void* buffer, size_t length);
  // Reads up to `length` bytes; 0 at the end of the file.
  size_t readSome(void* buffer, size_t length);
  void writeAll(const void* buffer, size_t length);
  void writeAll(std::string_view bytes) { writeAll(bytes.data(), bytes.size()); }
  // Closes and reports a failure of the close itself; the destructor only closes.
  void close();

private:
  File() = default;
  // 0 on success, else the errno of the failure; the file is then not open.
  int open(const std::string& nativePath, OpenMode mode);

  int fd_ = -1;
  int64_t size_ = 0;
};

// The path as the POSIX side asks for it: every backslash made a slash.
std::string NativePath(const std::string& path);

// Reads a whole file; false when it cannot be opened (missing, a folder, no access).
bool ReadWholeFile(const std::string& path, std::string& contents);

// Replaces the file with `contents` so that no reader ever sees a cut file: a
// temporary file in the same folder is written, synced and renamed over the old one.
// The mode bits of an existing file are kept. Throws IoError.
void ReplaceFileAtomically(const std::string& path, std::string_view contents);

}  // namespace quaverly::platform
