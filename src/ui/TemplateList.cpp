#include "ui/TemplateList.h"

#include <algorithm>
#include <set>

#include "platform/Platform.h"
#include "ui/UiText.h"

namespace quaverly {

QStringList templateNames(const std::vector<std::string>& folders) {
  using namespace platform;
  constexpr uint32_t leftOut =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  std::set<std::string> seen;
  QStringList names;
  for (const std::string& folder : folders)
    for (const FoundEntry& entry : FindEntries(folder + "*.qvt"))
      if ((entry.attributes & leftOut) == 0 && seen.insert(entry.name).second)
        names << toQt(entry.name);
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

}  // namespace quaverly
