/*
 * Merges the names found in the template folders into one sorted list, and makes a template's
 * tooltip by rendering a second project built from the current one's inputs, so that the current
 * project keeps its own template name.
 */
#include "ui/TemplateList.h"

#include <algorithm>
#include <set>

#include "actions/RenderNfo.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoLayout.h"
#include "release/NfoRenderer.h"
#include "ui/NfoDisplayText.h"
#include "ui/NfoInputs.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

constexpr size_t tipLines = 14;

}  // namespace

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
  // `seen` compares exact bytes, so names that differ only in case both stay; the stable sort
  // leaves such a pair in the order found.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

QString templateTip(const ReleaseProject& project, const std::string& templateName) {
  const std::unique_ptr<ReleaseProject> other = renderedProject(nfoInputs(project));
  other->templateName = templateName;
  std::string nfo;
  try {
    nfo = renderText(*other);
  } catch (const IoError& error) {
    return "<p>This template cannot make an NFO: " + toQt(error.what()).toHtmlEscaped() + ".</p>";
  }
  const std::vector<std::string_view> lines = nfoLines(nfo);
  QStringList shown;
  for (size_t i = 0; i < lines.size() && i < tipLines; ++i) shown << nfoDisplayLine(lines[i]);
  // An NFO of 14 lines shows whole, without the dots; one of 20 shows 14 and the dots.
  if (lines.size() > tipLines) shown << "...";
  if (lines.empty()) return "<p>This template makes an empty NFO.</p>";
  // Escaped after joining, so that a "<" in the NFO shows as text instead of starting a tag.
  return "<pre>" + shown.join('\n').toHtmlEscaped() + "</pre>";
}

}  // namespace quaverly
