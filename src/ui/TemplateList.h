#pragma once
#include <QStringList>
#include <string>

namespace quaverly {

// The NFO templates of `folder` (ending in a separator): the names of its "*.qvt"
// files that are neither hidden, system files nor folders, sorted without regard to case.
QStringList templateNames(const std::string& folder);

}  // namespace quaverly
