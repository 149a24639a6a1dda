/*
 * Words a run's counts as one line: whatever is not zero or false adds a part, in fixed order, and
 * commas join the parts.
 */
#include "release/RunCounts.h"

#include <vector>

namespace quaverly {

std::string describeRun(const RunCounts& counts) {
  std::vector<std::string> parts;
  if (counts.renamed > 0) parts.push_back(std::to_string(counts.renamed) + " renamed");
  if (counts.tagsWritten > 0)
    parts.push_back(std::to_string(counts.tagsWritten) +
                    (counts.tagsWritten == 1 ? " tag written" : " tags written"));
  // Both files together make one part, so this case must come before the single ones.
  if (counts.nfoWritten && counts.playlistWritten)
    parts.emplace_back("NFO and playlist written");
  else if (counts.nfoWritten)
    parts.emplace_back("NFO written");
  else if (counts.playlistWritten)
    parts.emplace_back("playlist written");
  // Returning here also keeps parts.front() from being called on an empty vector.
  if (parts.empty()) return "Nothing was changed.";
  std::string text = parts.front();
  for (size_t i = 1; i < parts.size(); ++i) text += ", " + parts[i];
  return text;
}

}  // namespace quaverly
