#include "platform/FolderScan.h"

#include <algorithm>

#include "platform/File.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

EntryKind kindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
  return EntryKind::file;
}

// Reads the head of the file on to `length` bytes from where `facts.head` ends; a
// shorter read (the file shrank meanwhile) keeps what came.
void readHead(HANDLE file, uint64_t length, FileFacts& facts) {
  const size_t have = facts.head.size();
  if (length <= have) return;
  facts.head.resize(static_cast<size_t>(length));
  const int64_t got = win32::readAt(file, static_cast<int64_t>(have), facts.head.data() + have,
                                    static_cast<size_t>(length - have));
  if (got < 0) facts.openError = static_cast<int>(GetLastError());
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
  if (!GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return;
  }
  handle_ = handle;
}

bool FolderScan::exists() const {
  return handle_ != nullptr;
}

FolderScan::~FolderScan() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool FolderScan::writable() const {
  return handle_ && win32::mayCreateIn(folder_);
}

std::vector<FolderEntry> FolderScan::entries() const {
  std::vector<FolderEntry> found;
  if (!handle_) return found;
  win32::forEachEntry(folder_, [&](const std::string& name, DWORD attributes) {
    found.push_back({name, kindOfAttributes(attributes)});
  });
  return found;
}

FileFacts FolderScan::inspect(const std::string& name, size_t tailBytes, size_t headBytes) const {
  FileFacts facts;
  inspect(name, tailBytes, headBytes, facts);
  return facts;
}

void FolderScan::inspect(const std::string& name, size_t tailBytes, size_t headBytes,
                         FileFacts& facts, HeadLength headLength) const {
  facts.openError = 0;
  facts.kind = EntryKind::other;
  facts.size = 0;
  facts.writable = false;
  facts.tail.clear();
  facts.head.clear();
  if (!handle_ || name.empty() || name.find_first_of("/\\") != std::string::npos) {
    facts.openError = ERROR_FILE_NOT_FOUND;
    return;
  }
  // The entry itself, not what a link leads to; a folder opens too, to be told apart.
  HANDLE file = CreateFileW(win32::widePath(folder_ + name).c_str(), GENERIC_READ, kShareAll,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    facts.openError = static_cast<int>(GetLastError());
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    facts.openError = static_cast<int>(GetLastError());
    CloseHandle(file);
    return;
  }
  facts.kind = kindOfAttributes(info.dwFileAttributes);
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.size = static_cast<int64_t>(size);
  if (facts.kind == EntryKind::file) {
    facts.writable = !win32::readOnly(info.dwFileAttributes);
    if (tailBytes > 0 && size >= tailBytes) {
      facts.tail.resize(tailBytes);
      const int64_t got = win32::readAt(file, static_cast<int64_t>(size - tailBytes),
                                        facts.tail.data(), tailBytes);
      if (got != static_cast<int64_t>(tailBytes)) {
        facts.openError = got < 0 ? static_cast<int>(GetLastError()) : ERROR_READ_FAULT;
        facts.tail.clear();
      }
    }
    if (headBytes > 0 && size > 0 && facts.openError == 0) {
      readHead(file, std::min<uint64_t>(headBytes, size), facts);
      if (headLength && facts.openError == 0 && facts.head.size() == std::min<uint64_t>(headBytes, size))
        readHead(file, std::min(headLength(facts.head), size), facts);
    }
  }
  CloseHandle(file);
}

}  // namespace quaverly::platform
