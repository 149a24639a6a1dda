/*
 * Turns a release plan into what the preview shows about it: marks for the entries, a one-line
 * summary and the longer text behind that line. All three functions only read the plan and keep
 * nothing between calls. Row 0 stands for the release as a whole and table rows count from 1,
 * which decides where a finding ends up.
 */
#include "ui/PreviewFindings.h"

#include <QStringList>
#include <string>
#include <unordered_map>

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

// Builds the marks in two passes, first the frame texts per file, then the findings. Equal frame
// texts are stored once and rows refer to them by index: if rows 1 and 2 share a text and row 3
// differs, two texts are stored and the rows hold 0, 0 and 1.
PreviewMarks previewMarks(const ReleasePlan& plan, const QString& firstNote) {
  PreviewMarks marks;
  std::unordered_map<std::string, uint16_t> frameSets;
  for (const PlannedFile& file : plan.files) {
    if (file.id3v2Frames.empty() || file.row < 1) continue;
    // The index offered is the list's size before the push below, so it matches the place where a
    // new text lands. For a known text, emplace keeps the earlier index.
    const auto [set, added] =
        frameSets.emplace(file.id3v2Frames, static_cast<uint16_t>(marks.frameSets.size()));
    if (added) marks.frameSets.push_back(toQt(file.id3v2Frames.str()));
    // The vector reaches only to the highest row with frames, so a reader must check its size
    // before indexing.
    if (marks.frameSetOfRow.size() < static_cast<size_t>(file.row))
      marks.frameSetOfRow.resize(static_cast<size_t>(file.row));
    marks.frameSetOfRow[static_cast<size_t>(file.row - 1)] = set->second;
  }
  // The note goes in with the same flag as a blocking finding.
  if (!firstNote.isEmpty()) marks.first.push_back({firstNote, true});
  const std::vector<NamingFinding>& findings = plan.findings;
  for (const NamingFinding& finding : findings)
    if (finding.row == 0) marks.first.push_back({toQt(finding.message), finding.blocks});
  // Findings come ordered by row, so the messages of one row follow one another.
  for (size_t i = 0; i < findings.size();) {
    const int row = findings[i].row;
    QStringList messages;
    bool blocks = false;
    for (; i < findings.size() && findings[i].row == row; ++i) {
      messages << toQt(findings[i].message);
      blocks = blocks || findings[i].blocks;
    }
    if (row > 0) marks.byRow[row] = {messages.join('\n'), blocks};
  }
  return marks;
}

QString findingsSummary(const ReleasePlan& plan) {
  int blocking = 0;
  for (const NamingFinding& finding : plan.findings) blocking += finding.blocks ? 1 : 0;
  // The reasons are in the marked entries and the tooltip; the line has room for one fact.
  if (blocking > 0) return "Make Release cannot start: " + problems(blocking) + ", marked in red.";

  int keepName = 0, absent = 0, untagged = 0, cut = 0, changed = 0;
  for (const PlannedFile& file : plan.files) {
    // A file that is not present counts only as left out, whatever its name or tag fields say.
    if (!file.present) {
      ++absent;
      continue;
    }
    if (!file.renames && file.newName != file.oldName) ++keepName;
    if (file.writesTag && file.cuts.any()) ++cut;
  }
  for (const NamingFinding& finding : plan.findings) {
    // These two totals count findings, not files, so the wording relies on a file having at most
    // one of each kind.
    untagged += finding.kind == NamingFinding::Kind::noTag ? 1 : 0;
    changed += finding.kind == NamingFinding::Kind::tagTextChanged ? 1 : 0;
  }

  // "files" is said once, in the first part: "1 file is left out; 2 keep their old names".
  QStringList parts;
  // Zero counts add nothing, so the first part that is not zero carries the word: with no file
  // left out and three untagged, the line reads "3 files get no tag."
  const auto part = [&parts](int count, const char* one, const char* many) {
    if (count == 0) return;
    const QString number = parts.isEmpty() ? files(count) : QString::number(count);
    parts << number + (count == 1 ? one : many);
  };
  part(absent, " is left out", " are left out");
  part(keepName, " keeps its old name", " keep their old names");
  part(untagged, " gets no tag", " get no tag");
  part(cut, " has tag values cut", " have tag values cut");
  part(changed, " has letters that ID3v1 cannot hold", " have letters that ID3v1 cannot hold");
  if (parts.isEmpty()) return {};
  return parts.join("; ") + ".";
}

QString findingsDetails(const ReleasePlan& plan) {
  QStringList lines;
  for (const NamingFinding& finding : plan.findings)
    if (finding.row == 0 || finding.blocks) lines << toQt(finding.message);
  return lines.join('\n');
}

}  // namespace quaverly
