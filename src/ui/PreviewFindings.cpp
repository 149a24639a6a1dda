#include "ui/PreviewFindings.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <set>

#include "ui/UiText.h"

namespace quaverly {

namespace {

// Every kind but a cut tag value means the file keeps its old name.
bool skipsTheFile(NamingFinding::Kind kind) {
  return kind != NamingFinding::Kind::tagValueCut;
}

QString files(size_t count) {
  return count == 1 ? QStringLiteral("1 file") : QString("%1 files").arg(count);
}

}  // namespace

void markPreviewEntries(QListWidget* list, const std::vector<NamingFinding>& findings) {
  const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  const QColor warningColour(176, 72, 0);
  // Findings come ordered by row, so the messages of one row follow one another.
  for (size_t i = 0; i < findings.size();) {
    const int row = findings[i].row;
    QStringList messages;
    for (; i < findings.size() && findings[i].row == row; ++i)
      messages << toQt(findings[i].message);
    QListWidgetItem* entry = list->item(row - 1);
    if (!entry) continue;
    entry->setIcon(warning);
    entry->setForeground(warningColour);
    entry->setToolTip(messages.join('\n'));
  }
}

QString findingsSummary(const std::vector<NamingFinding>& findings) {
  std::set<int> skipped, cut;
  for (const NamingFinding& finding : findings)
    (skipsTheFile(finding.kind) ? skipped : cut).insert(finding.row);
  if (skipped.empty() && cut.empty()) return {};
  if (cut.empty()) return files(skipped.size()) + " would be skipped.";
  if (skipped.empty()) return files(cut.size()) + " would have tag values cut.";
  return files(skipped.size()) + " would be skipped, and " + QString::number(cut.size()) +
         " would have tag values cut.";
}

}  // namespace quaverly
