/*
 * Examines one folder and its entries through a folder handle held for the life of the object.
 * handle_ stays null when the folder cannot be opened, and the methods then answer with an empty
 * result or an error code. Names are appended to folder_, which the constructor ends with a
 * separator, and entries are opened without following links. inspect gathers facts about an entry
 * and can hand its open file on, while open returns just the file. System failures come back as
 * codes, in FileFacts::openError or as the return value, where 0 means success.
 */
#include "platform/FolderScan.h"

#include <algorithm>
#include <memory>

#include "platform/File.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

// Lets other programs read, write, rename and delete an entry while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name in the folder as the system may be given it: one entry (no separator), and no
// NUL, which would end the name early and so name another entry.
bool plainName(const std::string& name) {
  // The length 3 is given because a view made from the literal alone would end at its NUL and
  // leave that character out of the search.
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

EntryKind kindOfAttributes(DWORD attributes) {
  // The order matters: a link to a folder has both bits set and has to come out as a link.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
  return EntryKind::file;
}

// Reads the head of the file on to `length` bytes from where `facts.head` ends; a
// shorter read (the file shrank meanwhile) keeps what came.
void readHead(HANDLE file, uint64_t length, FileFacts& facts) {
  const size_t have = facts.head.size();
  // A length already covered is no error, and the head is not cut back to it.
  if (length <= have) return;
  facts.head.resize(static_cast<size_t>(length));
  // With 10 bytes present and a length of 4096, this reads 4086 bytes at offset 10, straight
  // behind the old ones.
  const int64_t got = win32::readAt(file, static_cast<int64_t>(have), facts.head.data() + have,
                                    static_cast<size_t>(length - have));
  if (got < 0) facts.openError = static_cast<int>(GetLastError());
  // Drops the part that was not filled; after a failed read the earlier bytes remain.
  facts.head.resize(have + (got < 0 ? 0 : static_cast<size_t>(got)));
}

}  // namespace

FolderScan::FolderScan(const std::string& folder) {
  folder_ = folder.empty() ? std::string(".\\") : folder;
  if (folder_.back() != '\\' && folder_.back() != '/') folder_ += '\\';
  // Held open without sharing delete, so that the folder is not renamed or removed
  // while the plan reads it.
  HANDLE handle = CreateFileW(win32::widePath(folder_).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  // The flag that lets a folder open would let a file open too, so the directory bit decides.
  if (!GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return;
  }
  // Set only after both checks, so a handle that is not null is an open folder.
  handle_ = handle;
}

bool FolderScan::exists() const {
  return handle_ != nullptr;
}

FolderScan::~FolderScan() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool FolderScan::writable() const {
  // Answers by creating a probe file in the folder, so the call touches the disk.
  return handle_ && win32::mayCreateIn(folder_);
}

std::vector<FolderEntry> FolderScan::entries() const {
  std::vector<FolderEntry> found;
  if (!handle_) return found;
  win32::forEachEntry(folder_, [&](const std::string& name, DWORD attributes, uint64_t fileIndex) {
    found.push_back({name, kindOfAttributes(attributes), fileIndex});
  });
  return found;
}

void FolderScan::inspect(const std::string& name, size_t tailBytes, size_t headBytes,
                         FileFacts& facts, HeadLength headLength, bool forWriting, bool keep,
                         const WhileOpen& whileOpen) const {
  // The caller may use one FileFacts for many names; nothing of the previous entry may remain.
  facts.clear();
  if (!handle_ || !plainName(name)) {
    facts.openError = ERROR_FILE_NOT_FOUND;
    return;
  }
  const std::wstring path = win32::widePath(folder_ + name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A real folder asked for writing is reported by its kind alone, with no size or identity. A
  // link to a folder goes on and is opened as a link.
  if (forWriting && attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      facts.kind = EntryKind::folder;
      return;
    }
  }
  // A file whose read-only attribute is set is opened for reading only, and is found
  // not writable below, as the system itself would not say when wine runs as root.
  const bool writing = forWriting && !win32::readOnly(attributes);
  // The entry itself, not what a link leads to; a folder opens too, to be told apart.
  const DWORD access = GENERIC_READ | (writing ? GENERIC_WRITE : 0);
  HANDLE file = CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    facts.openError = static_cast<int>(GetLastError());
    return;
  }
  // Asked of the handle and not of the path, so the facts below belong to the file that was
  // opened, even if the name has since passed to another.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    facts.openError = static_cast<int>(GetLastError());
    CloseHandle(file);
    return;
  }
  facts.kind = kindOfAttributes(info.dwFileAttributes);
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.size = static_cast<int64_t>(size);
  facts.identity = win32::identityOf(info);
  if (facts.kind == EntryKind::file) {
    // Rests on the attribute alone. With forWriting, the open above has also shown that write
    // access is granted.
    facts.writable = !win32::readOnly(info.dwFileAttributes);
    // With tailBytes 128, a file of 1000 bytes is read from offset 872; a file of 100 bytes gets
    // an empty tail and no error.
    if (tailBytes > 0 && size >= tailBytes) {
      facts.tail.resize(tailBytes);
      const int64_t got =
          win32::readAt(file, static_cast<int64_t>(size - tailBytes), facts.tail.data(), tailBytes);
      // A tail is complete or empty: a short read counts as a read fault, and the partial bytes
      // are dropped.
      if (got != static_cast<int64_t>(tailBytes)) {
        facts.openError = got < 0 ? static_cast<int>(GetLastError()) : ERROR_READ_FAULT;
        facts.tail.clear();
      }
    }
    // Skipped after a failed tail, so that openError keeps the first failure.
    if (headBytes > 0 && size > 0 && facts.openError == 0) {
      readHead(file, std::min<uint64_t>(headBytes, size), facts);
      // Second step: headLength looks at the first bytes and says how long the head should be. If
      // it answers 2058 after a first step of 10, 2048 more bytes are read; an answer of 4 reads
      // nothing. It is asked only when the first step came in full, and its answer is capped at
      // the file size.
      if (headLength && facts.openError == 0 &&
          facts.head.size() == std::min<uint64_t>(headBytes, size))
        readHead(file, std::min(headLength(facts.head), size), facts);
    }
  }
  // Runs once head and tail are filled and before the handle is closed or kept. readAt holds the
  // bare handle, so the callback must not store it for later use.
  if (whileOpen && facts.kind == EntryKind::file && facts.openError == 0) {
    const ReadAt readAt = [file](int64_t position, char* buffer, size_t length) -> size_t {
      // A negative position would turn into a huge unsigned offset, so it is stopped here. The
      // callback gets 0 for a failed read as well as for the end of the file.
      const int64_t got = position < 0 ? -1 : win32::readAt(file, position, buffer, length);
      return got < 0 ? 0 : static_cast<size_t>(got);
    };
    whileOpen(readAt, facts);
  }
  if (keep && facts.kind == EntryKind::file && facts.openError == 0) {
    File kept;
    kept.handle_ = file;
    kept.openMode_ = writing ? OpenMode::readWrite : OpenMode::read;
    kept.size_ = facts.size;
    kept.mode_ = info.dwFileAttributes;
    // The handle now belongs to facts.file, so the return below must skip CloseHandle.
    facts.file = std::make_shared<File>(std::move(kept));
    return;
  }
  CloseHandle(file);
}

int FolderScan::identityOf(const std::string& name, FileIdentity& identity) const {
  if (!handle_ || !plainName(name)) return ERROR_FILE_NOT_FOUND;
  HANDLE entry =
      CreateFileW(win32::widePath(folder_ + name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(entry, &info);
  // Read before CloseHandle, which may change the last error.
  const DWORD error = known ? 0 : GetLastError();
  CloseHandle(entry);
  if (!known) return static_cast<int>(error);
  // `identity` is written only on success; on an error the caller's value stays.
  identity = win32::identityOf(info);
  return 0;
}

int FolderScan::open(const std::string& name, bool forWriting, std::optional<File>& file) const {
  // Emptied first, so that with an error code the caller holds no file, not even an earlier one.
  file.reset();
  if (!handle_ || !plainName(name)) return ERROR_FILE_NOT_FOUND;
  const std::wstring path = win32::widePath(folder_ + name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_CANT_ACCESS_FILE;  // a link
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return static_cast<int>(win32::kErrorIsFolder);
  if (forWriting && win32::readOnly(attributes)) return ERROR_ACCESS_DENIED;
  // Opened without the backup flag, so a folder that took the name after the check above fails to
  // open.
  HANDLE opened =
      CreateFileW(path.c_str(), GENERIC_READ | (forWriting ? GENERIC_WRITE : 0), kShareAll, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  // Only a disk file is accepted; a device or a pipe that opened under the name is closed again.
  if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &info)) {
    CloseHandle(opened);
    return ERROR_INVALID_PARAMETER;
  }
  File found;
  found.handle_ = opened;
  found.openMode_ = forWriting ? OpenMode::readWrite : OpenMode::read;
  found.size_ =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  found.mode_ = info.dwFileAttributes;
  file.emplace(std::move(found));
  return 0;
}

int FolderScan::rename(const std::string& from, const std::string& to) const {
  if (!handle_) return ERROR_PATH_NOT_FOUND;
  // Both names must be single entries, so a rename cannot move a file out of this folder by a path
  // in `to`.
  if (!plainName(from) || !plainName(to)) return ERROR_INVALID_NAME;
  // MoveFileW never replaces an existing entry; a new name that differs only in case
  // renames the file itself.
  if (MoveFileW(win32::widePath(folder_ + from).c_str(), win32::widePath(folder_ + to).c_str()))
    return 0;
  return static_cast<int>(GetLastError());
}

FileIdentity FolderScan::identity() const {
  BY_HANDLE_FILE_INFORMATION info{};
  // An empty identity stands for a folder that is not open or cannot be queried.
  if (!handle_ || !GetFileInformationByHandle(static_cast<HANDLE>(handle_), &info)) return {};
  return win32::identityOf(info);
}

bool FolderScan::changeTimeTells(const FileIdentity&) const {
  return false;  // the identity keeps no change time here; the name is looked at instead
}

}  // namespace quaverly::platform
