#include "release/RenameOrder.h"

#include <algorithm>
#include <utility>

#include "platform/FileNames.h"

namespace quaverly {

std::vector<RenameStep> orderRenames(const std::vector<RenameMove>& moves) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  // The moves by the hashes of their sources, looked up by halves: 16 bytes a move, where
  // a hash table takes some 50. Names compare as the file system compares them: on
  // Windows a move onto "B.MP3" waits for the file "b.mp3" to move away.
  std::vector<std::pair<size_t, uint32_t>> byFrom(moves.size());
  for (size_t i = 0; i < moves.size(); ++i)
    byFrom[i] = {platform::FileNameHashValue(moves[i].from), static_cast<uint32_t>(i)};
  std::sort(byFrom.begin(), byFrom.end());
  const auto movingFrom = [&](std::string_view name) {
    const size_t hash = platform::FileNameHashValue(name);
    for (auto at =
             std::lower_bound(byFrom.begin(), byFrom.end(), std::pair<size_t, uint32_t>{hash, 0});
         at != byFrom.end() && at->first == hash; ++at)
      if (platform::SameFileName(moves[at->second].from, name)) return size_t{at->second};
    return kNone;
  };
  // waiter[i]: the move whose target is the name that move i frees.
  std::vector<size_t> waiter(moves.size(), kNone);
  std::vector<bool> blocked(moves.size(), false);  // its target is another move's source
  for (size_t i = 0; i < moves.size(); ++i) {
    const size_t holder = movingFrom(moves[i].to);
    if (holder == kNone || holder == i) continue;
    waiter[holder] = i;
    blocked[i] = true;
  }
  byFrom = {};

  std::vector<RenameStep> steps;
  steps.reserve(moves.size() + 1);
  std::vector<bool> done(moves.size(), false);
  using Stage = RenameStep::Stage;
  const auto runChain = [&](size_t first, size_t stopAt) {
    for (size_t i = first; i != kNone && i != stopAt && !done[i]; i = waiter[i]) {
      steps.push_back({moves[i].file, Stage::direct});
      done[i] = true;
    }
  };
  for (size_t i = 0; i < moves.size(); ++i)
    if (!blocked[i]) runChain(i, kNone);
  // What is left are cycles.
  for (size_t i = 0; i < moves.size(); ++i) {
    if (done[i]) continue;
    steps.push_back({moves[i].file, Stage::toTemporary});
    done[i] = true;
    runChain(waiter[i], i);
    steps.push_back({moves[i].file, Stage::fromTemporary});
  }
  return steps;
}

}  // namespace quaverly
