#pragma once
#include <string>
#include <vector>

#include "platform/FolderScan.h"

namespace quaverly::platform {

// The names of the entries of a folder, in no particular order, without "." and "..";
// empty when the folder cannot be listed. A cheap listing for callers that need
// neither the attributes nor the listing order of FindEntries.
std::vector<std::string> ListFolderNames(const std::string& folder);

// The entries that FindEntries lists, in its order, with the kind the folder read
// gives: no lookup per entry, except where the file system leaves the kind unknown.
std::vector<FolderEntry> ListFolderEntries(const std::string& folderAndWildcard);

}  // namespace quaverly::platform
