#pragma once
#include <QStringList>
#include <string>
#include <vector>

namespace quaverly {

// The NFO templates of `folders` (each ending in a separator): the names of their
// "*.qvt" files that are neither hidden, system files nor folders, sorted without
// regard to case. A name found in an earlier folder hides the same name in a later one.
QStringList templateNames(const std::vector<std::string>& folders);

struct ReleaseProject;

// The tooltip of a template's entry: the first lines of the NFO that the template makes
// of the project as it stands, or a short note of why it cannot make one.
QString templateTip(const ReleaseProject& project, const std::string& templateName);

}  // namespace quaverly
