#pragma once
#include <QTableWidget>

namespace quaverly {

class TrackTable;

// The track grid `sg`: shows the TrackTable with its heading row as the header and
// writes every cell edit straight back into the table.
class TrackGrid : public QTableWidget {
public:
  TrackGrid(TrackTable& tracks, QWidget* parent);

  // Puts the table's rows into the grid, as after Prepare.
  void showTracks();

private:
  void takeEdit(int row, int column);

  TrackTable& tracks_;
};

}  // namespace quaverly
