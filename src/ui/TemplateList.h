#pragma once
#include <QStringList>
#include <string>
#include <vector>

namespace quaverly {

// The NFO templates of `folders` (each ending in a separator): the names of their
// "*.qvt" files that are neither hidden, system files nor folders, sorted without
// regard to case. A name found in an earlier folder hides the same name in a later one.
QStringList templateNames(const std::vector<std::string>& folders);

}  // namespace quaverly
