#include "release/RenameOrder.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Portable.h"

namespace quaverly {
namespace {

using Moves = std::vector<std::pair<std::string, std::string>>;

// Carries out the order over a folder that holds every `from` name: no step may land on
// a name that is taken, and each file must end under its `to` name.
void expectOrderWorks(const Moves& moves) {
  std::vector<RenameMove> asked;
  std::map<std::string, int> folder;  // name -> file
  for (size_t i = 0; i < moves.size(); ++i) {
    asked.push_back({static_cast<int32_t>(i), moves[i].first, moves[i].second});
    folder[moves[i].first] = static_cast<int>(i);
  }
  const std::vector<RenameStep> steps = orderRenames(asked);
  std::map<int, int> cycles;  // file -> its steps through the temporary name
  for (const RenameStep& step : steps) {
    const auto& [from, to] = moves[static_cast<size_t>(step.file)];
    const std::string temporary = "temporary " + std::to_string(step.file);
    const std::string& source = step.stage == RenameStep::Stage::fromTemporary ? temporary : from;
    const std::string& target = step.stage == RenameStep::Stage::toTemporary ? temporary : to;
    if (step.stage != RenameStep::Stage::direct) ++cycles[step.file];
    ASSERT_EQ(folder.count(source), 1u) << source;
    ASSERT_EQ(folder.count(target), 0u) << "lands on " << target;
    folder[target] = folder[source];
    folder.erase(source);
  }
  for (size_t i = 0; i < moves.size(); ++i)
    EXPECT_EQ(folder.at(moves[i].second), static_cast<int>(i)) << moves[i].second;
  for (const auto& [file, count] : cycles) EXPECT_EQ(count, 2) << file;
  EXPECT_LE(steps.size(), moves.size() + moves.size() / 2);
}

TEST(RenameOrder, ChainsRunFromTheirFreeEndAndCyclesGoThroughOneTemporaryName) {
  struct Case {
    const char* what;
    Moves moves;
    size_t temporaryNames;
  };
  Moves shift, rotation;
  for (int i = 2; i <= 300; ++i) shift.emplace_back(std::to_string(i), std::to_string(i - 1));
  for (int i = 0; i < 50; ++i)
    rotation.emplace_back("r" + std::to_string(i), "r" + std::to_string((i + 1) % 50));
  const Case cases[] = {
      {"a rename to a free name", {{"a", "b"}}, 0},
      {"a chain asked in its worst order", {{"b", "a"}, {"c", "b"}, {"d", "c"}}, 0},
      {"a chain asked from its free end", {{"d", "c"}, {"c", "b"}, {"b", "a"}}, 0},
      {"a swap", {{"a", "b"}, {"b", "a"}}, 1},
      {"a three-cycle", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, 1},
      {"two swaps and a chain",
       {{"a", "b"}, {"b", "a"}, {"x", "y"}, {"y", "x"}, {"m", "n"}, {"l", "m"}},
       2},
      {"a shift of 299 names by one", shift, 0},
      {"a rotation of 50", rotation, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectOrderWorks(c.moves);
    std::vector<RenameMove> asked;
    for (size_t i = 0; i < c.moves.size(); ++i)
      asked.push_back({static_cast<int32_t>(i), c.moves[i].first, c.moves[i].second});
    size_t temporary = 0;
    for (const RenameStep& step : orderRenames(asked))
      temporary += step.stage == RenameStep::Stage::toTemporary;
    EXPECT_EQ(temporary, c.temporaryNames);
  }
}

// Names as the file system compares them: on Windows "b.mp3" and "B.MP3" are one name,
// so a move onto B.MP3 waits for b.mp3 to move away, and two files that take each
// other's names in other capitals go through a temporary name. A change of case alone
// is one direct rename.
TEST(RenameOrder, OnWindowsNamesThatDifferOnlyInCaseAreOneName) {
  const auto temporaries = [](const std::vector<RenameStep>& steps) {
    size_t count = 0;
    for (const RenameStep& step : steps) count += step.stage == RenameStep::Stage::toTemporary;
    return count;
  };
  const std::vector<RenameStep> chain =
      orderRenames({{0, "a.mp3", "B.MP3"}, {1, "b.mp3", "c.mp3"}});
  ASSERT_EQ(chain.size(), 2u);
  if (QUAVERLY_ON_WINDOWS) {
    EXPECT_EQ(chain[0].file, 1);
  }
  EXPECT_EQ(temporaries(orderRenames({{0, "a.mp3", "B.mp3"}, {1, "b.mp3", "A.mp3"}})),
            QUAVERLY_ON_WINDOWS ? 1u : 0u);
  const std::vector<RenameStep> caseOnly = orderRenames({{0, "b.mp3", "B.mp3"}});
  ASSERT_EQ(caseOnly.size(), 1u);
  EXPECT_EQ(caseOnly[0].stage, RenameStep::Stage::direct);
}

}  // namespace
}  // namespace quaverly
