/*
 * Keeps the grid in one vector that grows but never shrinks, with the rows in use and the rows
 * shown counted separately; cells are reached by column through a table of member pointers.
 */
#include "naming/TrackTable.h"

#include <algorithm>
#include <utility>

namespace quaverly {

namespace {

constexpr int emptyDataRows = 13;

// The columns left to right, as fields of a row.
constexpr std::string TrackRow::*columnField[TrackTable::columns] = {
    &TrackRow::oldName, &TrackRow::number, &TrackRow::artist, &TrackRow::title, &TrackRow::remix};

}  // namespace

TrackTable::TrackTable() : rows_(1 + emptyDataRows) {
  rows_[0] = {"Old File", "#", "Artist", "Title", "Remix"};
  rowCount_ = 1 + emptyDataRows;
}

int TrackTable::count() const {
  return count_;
}

int TrackTable::rowCount() const {
  return rowCount_;
}

// The reference lasts only until append or setRowCount makes rows_ grow.
std::string& TrackTable::cell(int column, int row) {
  return rows_[static_cast<size_t>(row)].*columnField[column];
}

const std::string& TrackTable::cell(int column, int row) const {
  return rows_[static_cast<size_t>(row)].*columnField[column];
}

TrackRow TrackTable::row(int i) const {
  return rows_[static_cast<size_t>(i)];
}

void TrackTable::append(TrackRow row) {
  const int r = count_ + 1;
  // Makes room before the write below: with 13 rows in use and 14 shown, r is 14 and 15 are shown;
  // with 3 in use, 14 stay.
  setRowCount(std::max(r + 1, rowCount_));
  rows_[static_cast<size_t>(r)] = std::move(row);
  count_ = r;
}

void TrackTable::setCount(int count) {
  count_ = count;
}

void TrackTable::setRowCount(int rowCount) {
  if (static_cast<size_t>(rowCount) > rows_.size()) rows_.resize(static_cast<size_t>(rowCount));
  rowCount_ = rowCount;
}

}  // namespace quaverly
