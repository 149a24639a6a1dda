#pragma once
#include <QTableWidget>
#include <vector>

#include "release/ReleasePlan.h"

namespace quaverly {

class TrackTable;

// The track grid `sg`: shows the TrackTable with its heading row as the header and
// writes every cell edit straight back into the table.
class TrackGrid : public QTableWidget {
public:
  TrackGrid(TrackTable& tracks, QWidget* parent);

  // Puts the table's rows into the grid, as after Prepare.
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
  // The audio facts of the file of grid row `row` (0-based), or nothing.
  QString audioNote(int row) const;

private:
  void takeEdit(int row, int column);
  void clearMarks();

  TrackTable& tracks_;
  std::vector<QTableWidgetItem*> marked_;
  std::vector<QString> audioNotes_;  // by grid row
};

}  // namespace quaverly
