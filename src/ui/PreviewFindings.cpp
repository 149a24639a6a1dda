#include "ui/PreviewFindings.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>

#include "ui/UiText.h"

namespace quaverly {

namespace {

QString files(int count) {
  return count == 1 ? QStringLiteral("1 file") : QString("%1 files").arg(count);
}

QString problems(int count) {
  return count == 1 ? QStringLiteral("1 problem") : QString("%1 problems").arg(count);
}

}  // namespace

void markPreviewEntries(QListWidget* list, const ReleasePlan& plan) {
  const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  const QIcon stop = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
  const QColor warningColour(176, 72, 0), stopColour(192, 0, 0);
  const std::vector<NamingFinding>& findings = plan.findings;
  // Findings come ordered by row, so the messages of one row follow one another.
  for (size_t i = 0; i < findings.size();) {
    const int row = findings[i].row;
    QStringList messages;
    bool blocks = false;
    for (; i < findings.size() && findings[i].row == row; ++i) {
      messages << toQt(findings[i].message);
      blocks = blocks || findings[i].blocks;
    }
    QListWidgetItem* entry = row > 0 ? list->item(row - 1) : nullptr;
    if (!entry) continue;
    entry->setIcon(blocks ? stop : warning);
    entry->setForeground(blocks ? stopColour : warningColour);
    entry->setToolTip(messages.join('\n'));
  }
}

QString findingsSummary(const ReleasePlan& plan) {
  QStringList parts;
  int blocking = 0;
  for (const NamingFinding& finding : plan.findings) blocking += finding.blocks ? 1 : 0;
  if (blocking > 0) parts << "Make Release cannot start: " + problems(blocking);

  int keepName = 0, absent = 0, untagged = 0, cut = 0;
  bool tagsWritten = false;
  for (const PlannedFile& file : plan.files) {
    tagsWritten = tagsWritten || file.writesTag;
    if (!file.present) {
      ++absent;
      continue;
    }
    if (!file.renames && file.newName != file.oldName) ++keepName;
    if (file.writesTag && file.cuts.any()) ++cut;
  }
  for (const NamingFinding& finding : plan.findings)
    untagged += finding.kind == NamingFinding::Kind::noTag ? 1 : 0;
  if (blocking == 0 && absent > 0)
    parts << files(absent) + (absent == 1 ? " is" : " are") + " left out";
  if (keepName > 0)
    parts << files(keepName) + (keepName == 1 ? " keeps its old name" : " keep their old names");
  if (untagged > 0) parts << files(untagged) + (untagged == 1 ? " gets" : " get") + " no tag";
  if (cut > 0) parts << files(cut) + (cut == 1 ? " has" : " have") + " tag values cut";
  if (parts.isEmpty()) return {};
  return parts.join("; ") + ".";
}

QString releaseFindings(const ReleasePlan& plan) {
  QStringList lines;
  for (const NamingFinding& finding : plan.findings)
    if (finding.row == 0) lines << toQt(finding.message);
  return lines.join('\n');
}

}  // namespace quaverly
