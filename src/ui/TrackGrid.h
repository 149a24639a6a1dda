#pragma once
#include <QTableView>

#include "release/ReleasePlan.h"

namespace quaverly {

class TrackGridModel;
class TrackTable;

// The track grid `sg`: shows the TrackTable with its heading row as the header and
// writes every cell edit straight back into the table.
class TrackGrid : public QTableView {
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

signals:
  // A cell was edited (0-based row and column); the table holds its new value.
  void cellEdited(int row, int column);

private:
  TrackTable& tracks_;
  TrackGridModel* cells_;
};

}  // namespace quaverly
