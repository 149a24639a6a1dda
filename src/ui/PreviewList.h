#pragma once
#include <QListView>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quaverly {

class PreviewListModel;

// What the preview list shows beside the preview lines: entries of their own before
// them (the findings about the release as a whole), and marks on the lines of rows
// with a finding.
struct PreviewMarks {
  struct Note {
    QString text;
    bool blocks = false;  // keeps Make Release from starting: drawn as a stop
  };
  std::vector<Note> first;              // before row 1's line, in order
  std::unordered_map<int, Note> byRow;  // the findings' messages of a row (1-based)
  // The ID3v2 frames the run sets in each row's file ("TIT2, TPE1, TRCK"), kept once per
  // distinct text: frameSets[frameSetOfRow[row - 1]], none where the index is 0.
  std::vector<QString> frameSets{QString()};
  std::vector<uint16_t> frameSetOfRow;
};

// The preview list `lf`: one entry per preview line, read from the project's preview
// lines as the entries are painted, so that a preview of many thousand files is held
// once and shown at once. Every entry is as wide as the longest line, so that a long
// new name is never cut and the list scrolls sideways to the longest; each entry's
// tooltip holds its whole line, then the ID3v2 frames the run sets, then any warning.
class PreviewList : public QListView {
public:
  // `lines` are the project's preview lines, which the list reads as it paints.
  PreviewList(const std::vector<std::string>& lines, QWidget* parent);

  // Shows the lines as they are now, with `marks`.
  void showLines(PreviewMarks marks);
  // Shows nothing, also when the lines are not cleared yet.
  void clear();
  int count() const;  // entries shown, those before the lines included

private:
  const std::vector<std::string>& lines_;
  PreviewListModel* entries_;
};

}  // namespace quaverly
