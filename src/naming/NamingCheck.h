#pragma once
#include <string>
#include <vector>

namespace quaverly {

struct ReleaseProject;

struct NamingFinding {
  enum class Kind { nameTaken, oldNameMissing, nameInvalid, tagValueCut };
  int row;  // 1 to count
  Kind kind;
  std::string message;  // one short sentence for the user
};

// What would go wrong for rows 1 to count if Make Release ran now; one finding per
// row and kind, ordered by row and then by kind. Reads the folder once.
std::vector<NamingFinding> checkNames(const ReleaseProject& project);

}  // namespace quaverly
