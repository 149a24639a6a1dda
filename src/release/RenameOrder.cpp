#include "release/RenameOrder.h"

#include <algorithm>
#include <numeric>

namespace quaverly {

std::vector<RenameStep> orderRenames(const std::vector<RenameMove>& moves) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  // The moves by their sources, looked up by halves: 4 bytes a move, where a hash table
  // takes some 50.
  std::vector<uint32_t> byFrom(moves.size());
  std::iota(byFrom.begin(), byFrom.end(), 0u);
  std::sort(byFrom.begin(), byFrom.end(),
            [&moves](uint32_t a, uint32_t b) { return moves[a].from < moves[b].from; });
  const auto movingFrom = [&](std::string_view name) {
    const auto at = std::lower_bound(
        byFrom.begin(), byFrom.end(), name,
        [&moves](uint32_t move, std::string_view from) { return moves[move].from < from; });
    return at != byFrom.end() && moves[*at].from == name ? size_t{*at} : kNone;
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
