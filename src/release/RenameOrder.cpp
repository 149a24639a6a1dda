#include "release/RenameOrder.h"

#include <unordered_map>

#include "platform/FileNames.h"

namespace quaverly {

std::vector<RenameStep> orderRenames(const std::vector<RenameMove>& moves) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  // Names as the file system compares them: on Windows a move onto "B.MP3" waits for
  // the file "b.mp3" to move away.
  std::unordered_map<std::string_view, size_t, platform::FileNameHash, platform::FileNameEqual>
      movingFrom;
  movingFrom.reserve(moves.size());
  for (size_t i = 0; i < moves.size(); ++i) movingFrom.emplace(moves[i].from, i);
  // waiter[i]: the move whose target is the name that move i frees.
  std::vector<size_t> waiter(moves.size(), kNone);
  std::vector<bool> blocked(moves.size(), false);  // its target is another move's source
  for (size_t i = 0; i < moves.size(); ++i) {
    const auto holder = movingFrom.find(moves[i].to);
    if (holder == movingFrom.end() || holder->second == i) continue;
    waiter[holder->second] = i;
    blocked[i] = true;
  }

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
