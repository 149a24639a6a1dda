/*
 * Gives the rest of the program attributes, copies, moves and folder listings under UTF-8 paths,
 * by widening each path and calling the system's wide functions. FindEntries and ListFolderEntries
 * share listMatching, which walks the folder, keeps the names that match and sorts them;
 * ListFolderNames returns the names in the order the system gives them. Attribute queries, copies
 * and moves tell a system failure by their return value, and a folder that cannot be opened lists
 * as empty.
 */
#include "platform/File.h"
#include "platform/FolderNames.h"
#include "platform/IoError.h"
#include "platform/ListingOrder.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

// The volume and the file index: one file, whichever name reached it.
bool sameFile(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
  // Access 0 is enough to ask for the identity and does not clash with the sharing mode of another
  // opener; the backup flag lets a folder open too.
  auto identify = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return known;
  };
  // If either path cannot be opened the two count as different files.
  return identify(a, infoA) && identify(b, infoB) &&
         infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

EntryKind kindOfAttributes(DWORD attributes) {
  // Tested first, because a link to a folder has the directory bit as well and must not be taken
  // for a folder.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
  return EntryKind::file;
}

// The entries of the folder of `folderAndWildcard` whose long names match its wildcard,
// each made by `make(name, attributes)`, in NTFS order (which a listing under wine,
// on another file system, does not have by itself).
template <typename Entry, typename Make>
std::vector<Entry> listMatching(const std::string& folderAndWildcard, Make make) {
  // "C:\music\*.mp3" splits into "C:\music\" and "*.mp3"; a bare "*.mp3" leaves the folder empty,
  // and "." is listed in its place.
  const std::string folder = win32::folderOf(folderAndWildcard);
  const std::string wildcard = folderAndWildcard.substr(folder.size());
  listing::NtfsOrder<Entry> order;
  win32::forEachEntry(folder.empty() ? "." : folder,
                      [&](const std::string& name, DWORD attributes, uint64_t fileIndex) {
                        if (listing::matchesWildcard(wildcard.c_str(), name.c_str()))
                          order.add(make(name, attributes, fileIndex));
                      });
  // Sorting uses up the collected entries, hence the move.
  return std::move(order).sorted();
}

}  // namespace

uint32_t GetFileAttributesA(const std::string& path) {
  // Answered without a system call, so the last error stays as it was.
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(win32::widePath(path).c_str());
}

unsigned SetErrorMode(unsigned mode) {
  // The leading :: reaches the system's function; without it this function would call itself.
  return ::SetErrorMode(mode);
}

bool CopyFileA(const std::string& source, const std::string& target, bool failIfExists) {
  const std::wstring from = win32::widePath(source), to = win32::widePath(target);
  // The two checks below apply only to a target that exists; with a new name CopyFileW decides
  // alone.
  const DWORD attributes = GetFileAttributesW(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A copy onto the source itself would empty it before reading it.
    if (sameFile(from, to)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    // Comes before CopyFileW, so a read-only target gives "access denied" even when failIfExists
    // is set.
    if (win32::readOnly(attributes)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  return CopyFileW(from.c_str(), to.c_str(), failIfExists);
}

bool MoveFileA(const std::string& from, const std::string& to) {
  // MoveFileW does not replace an existing target: it fails, and the caller finds the reason in
  // GetLastError.
  return MoveFileW(win32::widePath(from).c_str(), win32::widePath(to).c_str());
}

std::vector<FoundEntry> FindEntries(const std::string& folderAndWildcard) {
  return listMatching<FoundEntry>(folderAndWildcard,
                                  [](const std::string& name, DWORD attributes, uint64_t) {
                                    // Passes the raw attribute bits on and drops the file index.
                                    return FoundEntry{name, attributes};
                                  });
}

std::vector<FolderEntry> ListFolderEntries(const std::string& folderAndWildcard) {
  return listMatching<FolderEntry>(
      folderAndWildcard, [](const std::string& name, DWORD attributes, uint64_t fileIndex) {
        // Reduces the attributes to one kind and keeps the file index, which tells entries of a
        // volume apart without opening them.
        return FolderEntry{name, kindOfAttributes(attributes), fileIndex};
      });
}

std::vector<std::string> ListFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  // Takes no wildcard: subfolders and links are named along with the files.
  win32::forEachEntry(folder.empty() ? "." : folder,
                      [&](const std::string& name, DWORD, uint64_t) { names.push_back(name); });
  return names;
}

}  // namespace quaverly::platform
