#pragma once
#include <string>
#include <vector>

namespace quaverly::platform {

// The names of the entries of a folder, in no particular order, without "." and "..";
// empty when the folder cannot be listed. A cheap listing for callers that need
// neither the attributes nor the listing order of FindEntries.
std::vector<std::string> ListFolderNames(const std::string& folder);

}  // namespace quaverly::platform
