#pragma once
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "release/ReleasePlan.h"

namespace quaverly {

class TrackTable;

// What a plan read of a file's audio, kept for its Old File cell's tooltip.
struct FileAudio {
  int64_t durationMs = 0;
  int bitrateKbps = 0, sampleRate = 0, channels = 0;
  bool variableBitrate = false, known = false;
  std::string encoder;
};

// The track grid `sg`: shows the TrackTable with its heading row as the header and
// writes every cell edit straight back into the table. Each cell is an item that holds
// no text of its own but reads and writes the table's, so that a table of many thousand
// rows is held once.
class TrackGrid : public QTableWidget {
  Q_OBJECT

public:
  TrackGrid(TrackTable& tracks, QWidget* parent);

  // Shows the table's rows as they are now, as after Prepare.
  void showTracks();
  // Empties every row of the table and the grid, so that a new folder's listing
  // starts afresh instead of showing the old folder's rows.
  void clearRows();
  // Ends an open cell editor, taking its text as Enter would, so that an action
  // started by a key (which leaves the editor open) sees the grid as it looks.
  void commitOpenEditor();
  // Marks the cells whose value the plan cuts to fit the tag; the marks of an earlier
  // plan go.
  // Each row also gets what the plan read of its file's audio, in its Old File tooltip.
  void markCutTags(const ReleasePlan& plan);

  // What the cell of a 0-based row and column shows in `role`: its text from the table,
  // its mark and its tooltip; nothing for a role the grid does not set.
  QVariant shownData(int row, int column, int role) const;
  // An edit of a cell keeps its first line, and the bytes of a cell whose text it leaves
  // as shown.
  void takeEdit(int row, int column, const QString& text);

signals:
  // A cell was edited (0-based row and column); the table holds its new value.
  void cellEdited(int row, int column);

private:
  static int cellKey(int row, int column);
  bool holds(int row, int column) const;
  void repaintCells(const QList<int>& roles);

  TrackTable& tracks_;
  std::unordered_map<int, QString> cut_;  // the reason of each cut cell, by cellKey
  std::vector<FileAudio> audio_;          // by row
};

}  // namespace quaverly
