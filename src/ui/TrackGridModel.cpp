/*
 * Answers a view from the TrackTable and from two side stores, cut_ and audio_, which setMarks()
 * replaces and showRows() clears. After construction, rows_ changes only inside a model reset, so
 * it stays the count the view knows even while the table already has another. Edits go through
 * setData() into the table and are then announced to the view.
 */
#include "ui/TrackGridModel.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include "naming/TrackTable.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseSummary.h"
#include "ui/SingleLine.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

const QColor cutColour(255, 222, 173);

QString audioText(const FileAudio& facts) {
  if (!facts.known) return {};
  PlannedFile file;
  file.durationMs = facts.durationMs;
  file.bitrateKbps = facts.bitrateKbps;
  file.variableBitrate = facts.variableBitrate;
  file.sampleRate = facts.sampleRate;
  file.channels = facts.channels;
  file.encoder = facts.encoder;
  return toQt(trackAudioText(file));
}

}  // namespace

TrackGridModel::TrackGridModel(TrackTable& tracks, QObject* parent)
    : QAbstractTableModel(parent), tracks_(tracks), rows_(tracks.rowCount() - 1) {}

int TrackGridModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a cell, given as the parent, has no rows below it.
  return parent.isValid() ? 0 : rows_;
}

int TrackGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TrackTable::columns;
}

int TrackGridModel::cellKey(int row, int column) {
  // Unique while column is below the column count: with five columns, row 2, column 3 gives 13.
  return row * TrackTable::columns + column;
}

bool TrackGridModel::holds(const QModelIndex& index) const {
  // Both counts matter: if rows_ is 10 and the table has shrunk to 6 rows with its heading, row 4
  // is still read but row 5 is refused.
  return index.isValid() && index.row() < rows_ && index.row() + 1 < tracks_.rowCount();
}

QVariant TrackGridModel::data(const QModelIndex& index, int role) const {
  if (!holds(index)) return {};
  const int row = index.row(), column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return toQt(tracks_.cell(column, row + 1));
    case Qt::BackgroundRole:
      return cut_.count(cellKey(row, column)) ? QVariant(QBrush(cutColour)) : QVariant();
    case Qt::ToolTipRole: {
      // The whole text first: a column narrower than a long file name hides its end.
      QStringList lines;
      const auto cut = cut_.find(cellKey(row, column));
      // audio_ may be shorter than the grid; rows past its end get no audio line.
      const QString audio = column == 0 && static_cast<size_t>(row) < audio_.size()
                                ? audioText(audio_[static_cast<size_t>(row)])
                                : QString();
      for (const QString& line : {toQt(tracks_.cell(column, row + 1)),
                                  cut == cut_.end() ? QString() : cut->second, audio})
        if (!line.isEmpty()) lines << line;
      return lines.join('\n');
    }
    default:
      return {};
  }
}

bool TrackGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !holds(index)) return false;
  // A cell is one value of a file name, a tag and a playlist line: one line only.
  std::string& cell = tracks_.cell(index.column(), index.row() + 1);
  cell = fromQtKeeping(firstLine(value.toString()), cell);
  // The tooltip repeats the cell's text, so it changes too. A mark on the cell stays until the
  // next setMarks() or showRows().
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
  return true;
}

Qt::ItemFlags TrackGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TrackGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= TrackTable::columns)
    return {};
  return toQt(tracks_.cell(section, 0));
}

void TrackGridModel::showRows() {
  beginResetModel();
  rows_ = tracks_.rowCount() - 1;
  // Marks and audio facts are stored by row number, so kept ones would land on whatever tracks now
  // fill those rows.
  cut_.clear();
  audio_.clear();
  endResetModel();
}

void TrackGridModel::setMarks(std::unordered_map<int, QString> cut, std::vector<FileAudio> audio) {
  cut_ = std::move(cut);
  audio_ = std::move(audio);
  // Without rows there is no last cell to end the changed range.
  if (rows_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, TrackTable::columns - 1),
                     {Qt::BackgroundRole, Qt::ToolTipRole});
}

}  // namespace quaverly
