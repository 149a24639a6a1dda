#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/FileNames.h"
#include "platform/FolderScan.h"
#include "release/RenameOrder.h"

namespace quaverly {

// Renames files of the folder from where they are to where they belong, in an order in
// which each lands on a free name; a move whose target another file keeps is given up
// and named in `problems`.
class FolderMoves {
public:
  explicit FolderMoves(const platform::FolderScan& folder) {
    for (const platform::FolderEntry& entry : folder.entries()) present_.insert(entry.name);
  }

  void add(int32_t file, const std::string& from, const std::string& to) {
    moves_.push_back({file, from, to});
  }

  // The moves that can be made, in order: every move whose target stays taken (by a
  // file that is not moved away) is dropped, and so is every move waiting for it.
  std::vector<RenameStep> order(std::vector<std::string>& problems,
                                const std::function<std::string(int32_t)>& nameOf) {
    std::unordered_map<std::string_view, size_t, platform::FileNameHash, platform::FileNameEqual>
        movingFrom;
    for (size_t i = 0; i < moves_.size(); ++i) movingFrom.emplace(moves_[i].from, i);
    std::vector<bool> dropped(moves_.size(), false);
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t i = 0; i < moves_.size(); ++i) {
        if (dropped[i] || !present_.count(std::string(moves_[i].to))) continue;
        const auto holder = movingFrom.find(moves_[i].to);
        if (holder != movingFrom.end() && !dropped[holder->second]) continue;
        dropped[i] = true;
        changed = true;
        problems.push_back(nameOf(moves_[i].file) + ": cannot be renamed to " +
                           std::string(moves_[i].to) + ", which another file has; it is left as " +
                           std::string(moves_[i].from) + ".");
      }
    }
    std::vector<RenameMove> kept;
    for (size_t i = 0; i < moves_.size(); ++i)
      if (!dropped[i]) kept.push_back(moves_[i]);
    return orderRenames(kept);
  }

  // A name for the file that opens a cycle, free in the folder.
  std::string temporaryName(int row) const { return cycleNameOf(row, present_); }

private:
  // As the file system compares names: on Windows "B.MP3" is taken while "b.mp3" is there.
  std::unordered_set<std::string, platform::FileNameHash, platform::FileNameEqual> present_;
  std::vector<RenameMove> moves_;
};

}  // namespace quaverly
