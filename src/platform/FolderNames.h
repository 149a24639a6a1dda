#pragma once
#include <string>
#include <vector>

namespace quaverly::platform {

// The names of the entries of a folder, in no particular order, without "." and "..";
// empty when the folder cannot be listed. A cheap listing for callers that need
// neither the attributes nor the listing order of FindEntries.
std::vector<std::string> ListFolderNames(const std::string& folder);

enum class EntryType { file, folder, link, other };  // other: a FIFO, a device, a socket
struct FolderEntry {
  std::string name;
  EntryType type;  // of the entry itself: a link is a link, wherever it points
};
// The entries that FindEntries lists, in its order, with the type the folder read
// gives: no lookup per entry, except where the file system leaves the type unknown.
std::vector<FolderEntry> ListFolderEntries(const std::string& folderAndWildcard);

}  // namespace quaverly::platform
