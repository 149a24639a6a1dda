#pragma once
// The one way the system opens a file. Every open for writing goes through here, so
// the read-only rule holds for tags, text files and settings alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly::platform {

// What a file is, whatever its name: the device and inode that the system knows it by,
// and its size, modification time and number of names as last seen.
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified = 0;        // nanoseconds since 1970
  int64_t changed = 0;         // the status change time, the same way; 0 where none is kept
  uint64_t links = 0;          // hard links: names of the file in any folder
  bool ownerMayWrite = false;  // the read-only rule: not FILE_ATTRIBUTE_READONLY

  bool sameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  // The same file with the same size and time: nothing has written it in between.
  bool unchangedSince(const FileIdentity& other) const {
    return sameFile(other) && size == other.size && modified == other.modified;
  }
};

class Replacement;

enum class OpenMode {
  read,       // an existing file, for reading
  readWrite,  // an existing file, for reading and writing in place
  create,     // a new or emptied file, for writing
};

// An open file; every failure throws IoError with the system's code and its text. It is
// opened without blocking, so a FIFO never holds the program up; a FIFO, a device or a
// socket opened to be read or written in place is refused with IoError naming it.
class File {
public:
  File(const std::string& path, OpenMode mode);
  // An existing file, or nothing when there is no file of that name (a missing path, an
  // empty name or a folder). Other failures, a read-only file among them, throw.
  static std::optional<File> openExisting(const std::string& path, OpenMode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The size when the file was opened, or at the last refresh.
  int64_t size() const { return size_; }
  // Whether the owner may write the file (the read-only rule), as last seen.
  bool writable() const;
  // Brings size() and writable() up to date from the open file itself; false when the
  // file has been removed since it was opened (no name leads to it any more). So a
  // caller can keep a file open between a read and a write without a lookup by name.
  bool refresh();
  // What the open file is now, from the file itself.
  FileIdentity identity() const;
  // Sets the modification time (nanoseconds since 1970); the access time is kept.
  void setModified(int64_t nanoseconds);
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
  // Writes what the system holds of the file to the disk.
  void sync();
  // Closes and reports a failure of the close itself; the destructor only closes.
  void close();

  // A new, empty file for writing in the folder of `path`, under a name of its own
  // that starts with kTemporaryPrefix, given back in `temporaryPath`. The read-only
  // rules of `path` and of its folder hold as for a file created under `path` itself.
  static File createBeside(const std::string& path, std::string& temporaryPath);

  // Cuts the file to `length` bytes.
  void truncate(int64_t length);

  // Replaces the file at `path`, which is this open file, with `head`, then this file's
  // own bytes from `keepFrom` up to `keepTo`, then `tail`. The bytes go to a temporary file
  // in the same folder, which is synced and renamed over the old one, so the old file
  // stays whole until the new one is: after a failure, a full disk or a crash, `path`
  // names the one or the other, never a cut file. The mode bits, the owner where it can
  // be kept, and the access and modification times of the old file are kept. Throws
  // IoError; the temporary file is then removed. This file stays open on the old bytes
  // (on Windows, which renames nothing over an open file, it is closed).
  void replaceAtomically(const std::string& path, int64_t keepFrom, int64_t keepTo,
                         std::string_view head, std::string_view tail = {}) const;
  // The same new file, written whole beside `path` but neither synced nor in place, so
  // that many copies can be synced together (SyncTogether) before each is put in place.
  Replacement prepareReplacement(const std::string& path, int64_t keepFrom, int64_t keepTo,
                                 std::string_view head, std::string_view tail = {}) const;

private:
  friend class FolderScan;
  friend class Replacement;
  friend void SyncTogether(const std::vector<File*>& files);
  File() = default;
  // 0 on success, else the system's code for the failure; the file is then not open.
  int open(const std::string& nativePath, OpenMode mode);

#ifdef _WIN32
  // Windows renames nothing over an open file: putting a replacement in place closes
  // the file it replaces first, which is then no longer open.
  mutable void* handle_ = nullptr;  // a HANDLE; nullptr when closed
  OpenMode openMode_ = OpenMode::read;
#else
  int fd_ = -1;
#endif
  int64_t size_ = 0;
  uint32_t mode_ = 0;  // st_mode on POSIX, the file attributes on Windows
};

// The start of the name of every temporary file that the program makes in a folder.
constexpr const char* kTemporaryPrefix = ".quaverly-write-";
// Whether `name` (a name in a folder) is one of those temporary files.
inline bool IsTemporaryName(std::string_view name) {
  return name.starts_with(kTemporaryPrefix);
}

// A whole new copy of a file, made by File::prepareReplacement: the temporary file is
// removed again unless putInPlace() renamed it over the file it replaces.
class Replacement {
public:
  ~Replacement();
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) = delete;
  Replacement(const Replacement&) = delete;

  File& file() { return file_; }
  const File& file() const { return file_; }
  // Renames the copy over the file it was made for (syncing it first unless `synced`).
  // Throws IoError; the copy is then removed.
  void putInPlace(bool synced);

private:
  friend class File;
  Replacement(File file, std::string temporaryPath, std::string targetPath);
  File file_;
  std::string temporaryPath_, targetPath_;
  bool placed_ = false;
#ifdef _WIN32
  const File* replaced_ = nullptr;  // closed before the rename
#endif
};

// Writes the data of every file in the list to the disk, all of them started before
// the first is waited for, so that a group costs little more than one sync. Throws IoError.
void SyncTogether(const std::vector<File*>& files);

// Raises the process's soft limit of open files to its hard limit and gives the number
// of files the program may keep open for a run beside its other work.
size_t OpenFilesAvailable();

// Puts a whole temporary file made by File::createBeside in place of `path` in one
// rename, replacing a regular file of that name; a link, a folder or any other entry of
// that name is never replaced or followed (EEXIST). Throws IoError.
void PutInPlace(const std::string& temporaryPath, const std::string& path);

// Removes a file, ignoring any failure: for temporary files that are given up.
void RemoveFileQuietly(const std::string& path);
// Removes a file; a missing one is no failure. Throws IoError.
void RemoveFile(const std::string& path);

// Renames the file at `path` to `path` + `suffix`, or, when that name is taken, to
// `path` + `suffix` + "-2", "-3", …: never over another file. Gives the new path;
// throws IoError.
std::string MoveAside(const std::string& path, const std::string& suffix);

// The full path of an existing file or folder with every link in it resolved, so that
// two paths to one folder give one text; empty when there is no such entry.
std::string CanonicalPath(const std::string& path);

// The file that `path` names at the end of any chain of symbolic links, whether it
// exists or not; `path` itself when it is no link. Throws IoError for a loop.
std::string LinkTarget(const std::string& path);

// The path as the system asks for it: on POSIX every backslash made a slash, on
// Windows every slash a backslash.
std::string NativePath(const std::string& path);

// Reads a whole regular file, opened without blocking; false when it cannot be opened
// (missing, a folder, a FIFO or device, no access).
bool ReadWholeFile(const std::string& path, std::string& contents);

// Replaces the file with `contents` so that no reader ever sees a cut file: a
// temporary file in the same folder is written, synced and renamed over the old one.
// The mode bits of an existing file are kept. A long text is written in parts of 1 MiB,
// with `betweenParts` called between them. Throws IoError.
void ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           const std::function<void()>& betweenParts = {});

}  // namespace quaverly::platform
