#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quaverly {

struct TrackRow {
  std::string oldName, number, artist, title, remix;
};

// The grid of text cells: heading row 0 and data rows 1 to count().
class TrackTable {
public:
  static constexpr int columns = 5;        // Old File, #, Artist, Title, Remix
  TrackTable();                            // heading row filled, 13 empty data rows
  int count() const;                       // data rows in use, 0 before Prepare
  int rowCount() const;                    // rows shown, heading row included
  std::string& cell(int column, int row);  // row 0 is the heading row
  const std::string& cell(int column, int row) const;
  TrackRow row(int i) const;  // 1 <= i <= count()
  // The same row without copying it, for the operations that read every row.
  const TrackRow& rowAt(int i) const { return rows_[static_cast<size_t>(i)]; }
  TrackRow& rowAt(int i) { return rows_[static_cast<size_t>(i)]; }

  // Adds `row` after the rows in use; the rows shown grow to hold it, never shrink.
  void append(TrackRow row);

  // Used by prepare: sets the rows in use and the rows shown. Rows that are no longer
  // shown keep their cells, so a remix typed into a row outlives a shorter listing.
  void setCount(int count);
  void setRowCount(int rowCount);

private:
  int count_ = 0;
  int rowCount_ = 0;
  std::vector<TrackRow> rows_;  // rows_[0] is the heading row; never fewer than rowCount_
};

}  // namespace quaverly
