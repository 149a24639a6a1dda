#pragma once
// The order of a run's renames: no rename lands on a name that a file of the run still
// holds, names compared as the file system compares them (SameFileName). A chain (b to a, c to b)
// runs from its free end; a cycle (a swap, a rotation) puts one of its files under a temporary
// name, moves the others, and ends with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly {

struct RenameMove {
  int32_t file;  // the caller's index of the file
  std::string_view from, to;
};

struct RenameStep {
  enum class Stage : uint8_t {
    direct,         // from -> to
    toTemporary,    // from -> the file's temporary name: the start of a cycle
    fromTemporary,  // the temporary name -> to: the end of that cycle
  };
  int32_t file;
  Stage stage;
};

// The temporary name of the file that opens a cycle begins with this, then its row.
inline constexpr std::string_view kCycleNamePrefix = ".quaverly-cycle-";
// That name for the file of `row`, with "_" added until no name of `taken` (a set of
// the folder's names) is it.
template <class Names>
std::string cycleNameOf(int row, const Names& taken) {
  std::string name = std::string(kCycleNamePrefix) + std::to_string(row);
  while (taken.count(name)) name += '_';
  return name;
}

// Every move once (a cycle's first file twice), in an order that keeps every target
// free when its rename comes. The moves' `from` names differ, as do their `to` names.
std::vector<RenameStep> orderRenames(const std::vector<RenameMove>& moves);

}  // namespace quaverly
