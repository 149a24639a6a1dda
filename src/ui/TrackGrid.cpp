#include "ui/TrackGrid.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>

#include "naming/TrackTable.h"
#include "release/ReleaseSummary.h"
#include "ui/SingleLine.h"
#include "ui/UiText.h"
#include "ui/WindowPalette.h"

namespace quaverly {

namespace {

constexpr std::array<int, TrackTable::columns> columnWidths{117, 21, 180, 201, 125};
constexpr int gridRowHeight = 17;
const QColor cutColour(255, 222, 173);

QString audioText(const FileAudio& facts) {
  if (!facts.known) return {};
  PlannedFile file;
  file.durationMs = facts.durationMs;
  file.bitrateKbps = facts.bitrateKbps;
  file.variableBitrate = facts.variableBitrate;
  file.sampleRate = facts.sampleRate;
  file.channels = static_cast<std::uint8_t>(facts.channels);
  file.encoder = facts.encoder;
  return toQt(trackAudioText(file));
}

// The cell editor keeps one line, as the edit boxes do.
class OneLineCells : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setValidator(new SingleLine(line));
    return editor;
  }
};

// A cell of the grid: its text, mark and tooltip are the grid's, read as it is painted,
// and an edit goes into the table. Any other role is kept as an item keeps it.
class TrackCell : public QTableWidgetItem {
public:
  TrackCell() { setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable); }
  QTableWidgetItem* clone() const override { return new QTableWidgetItem(text()); }

  QVariant data(int role) const override {
    const TrackGrid* grid = this->grid();
    if (!grid || !shownByGrid(role)) return QTableWidgetItem::data(role);
    return grid->shownData(row(), column(), role);
  }
  void setData(int role, const QVariant& value) override {
    if (TrackGrid* grid = this->grid(); grid && (role == Qt::DisplayRole || role == Qt::EditRole))
      grid->takeEdit(row(), column(), value.toString());
    else
      QTableWidgetItem::setData(role, value);
  }

private:
  static bool shownByGrid(int role) {
    return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole ||
           role == Qt::BackgroundRole;
  }
  TrackGrid* grid() const { return static_cast<TrackGrid*>(tableWidget()); }
};

}  // namespace

TrackGrid::TrackGrid(TrackTable& tracks, QWidget* parent)
    : QTableWidget(0, TrackTable::columns, parent), tracks_(tracks) {
  setObjectName("sg");
  verticalHeader()->hide();  // no fixed column: "Old File" is edited like the others
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(gridRowHeight);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setFixedHeight(gridRowHeight + 2);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The heading row is drawn without cell lines, unlike the data cells below it. A style
  // sheet's palette() means the desktop's palette, not the window's: the colours are
  // named, so that the heading keeps the window's light look under a dark desktop.
  const QPalette colours = windowPalette();
  horizontalHeader()->setStyleSheet(
      QString("QHeaderView { background: %2; }"
              " QHeaderView::section { border: none; border-bottom: 1px solid %1;"
              " background: %2; color: %3; padding-left: 3px; }")
          .arg(colours.color(QPalette::Mid).name(), colours.color(QPalette::Button).name(),
               colours.color(QPalette::ButtonText).name()));
  for (int column = 0; column < TrackTable::columns; ++column) {
    setHorizontalHeaderItem(column, new QTableWidgetItem(toQt(tracks_.cell(column, 0))));
    setColumnWidth(column, columnWidths[static_cast<size_t>(column)]);
  }
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(true);
  setItemDelegate(new OneLineCells(this));
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemPrototype(new TrackCell);
  showTracks();
}

int TrackGrid::cellKey(int row, int column) {
  return row * TrackTable::columns + column;
}

bool TrackGrid::holds(int row, int column) const {
  // The table may have changed before the grid is told.
  return row >= 0 && row + 1 < tracks_.rowCount() && column >= 0 && column < TrackTable::columns;
}

void TrackGrid::showTracks() {
  const QSignalBlocker quiet(this);
  cut_.clear();  // the marks belong to the rows as they were checked
  audio_.clear();
  const int rows = std::max(0, tracks_.rowCount() - 1);
  const int shown = rowCount();
  setRowCount(rows);
  if (rows > shown) {
    // The new rows' cells are made while the view is not told of each: the one change
    // below tells it of all the rows, the cells kept included.
    const QSignalBlocker quietCells(model());
    for (int row = shown; row < rows; ++row)
      for (int column = 0; column < TrackTable::columns; ++column)
        setItem(row, column, new TrackCell);
  }
  repaintCells({Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::BackgroundRole});
}

void TrackGrid::repaintCells(const QList<int>& roles) {
  if (rowCount() == 0) return;
  const QSignalBlocker quiet(this);  // not an edit of the first cell
  QAbstractItemModel* cells = model();
  emit cells->dataChanged(cells->index(0, 0), cells->index(rowCount() - 1, TrackTable::columns - 1),
                          roles);
}

void TrackGrid::clearRows() {
  for (int row = 1; row < tracks_.rowCount(); ++row)
    for (int column = 0; column < TrackTable::columns; ++column) tracks_.cell(column, row).clear();
  tracks_.setCount(0);
  showTracks();
}

void TrackGrid::commitOpenEditor() {
  QWidget* editor = indexWidget(currentIndex());
  if (!editor || state() != QAbstractItemView::EditingState) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QVariant TrackGrid::shownData(int row, int column, int role) const {
  if (!holds(row, column)) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return toQt(tracks_.cell(column, row + 1));
    case Qt::BackgroundRole:
      return cut_.count(cellKey(row, column)) ? QVariant(QBrush(cutColour)) : QVariant();
    case Qt::ToolTipRole: {
      // The whole text first: a column narrower than a long file name hides its end.
      QStringList lines;
      const auto cut = cut_.find(cellKey(row, column));
      const QString audio = column == 0 && static_cast<size_t>(row) < audio_.size()
                                ? audioText(audio_[static_cast<size_t>(row)])
                                : QString();
      for (const QString& line : {toQt(tracks_.cell(column, row + 1)),
                                  cut == cut_.end() ? QString() : cut->second, audio})
        if (!line.isEmpty()) lines << line;
      return lines.join('\n');
    }
    default: return {};
  }
}

void TrackGrid::takeEdit(int row, int column, const QString& text) {
  if (!holds(row, column)) return;
  // A cell is one value of a file name, a tag and a playlist line: one line only.
  std::string& cell = tracks_.cell(column, row + 1);
  cell = fromQtKeeping(firstLine(text), cell);
  const QModelIndex edited = model()->index(row, column);
  emit model()->dataChanged(edited, edited, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
  emit cellEdited(row, column);
}

void TrackGrid::markCutTags(const ReleasePlan& plan) {
  std::vector<FileAudio> audio;
  for (const PlannedFile& file : plan.files) {
    if (!file.present || file.row < 1) continue;
    if (audio.size() < static_cast<size_t>(file.row)) audio.resize(static_cast<size_t>(file.row));
    audio[static_cast<size_t>(file.row - 1)] = {file.durationMs,      file.bitrateKbps,
                                                file.sampleRate,      file.channels,
                                                file.variableBitrate, true,
                                                file.encoder.str()};
  }
  std::unordered_map<int, QString> cut;
  size_t next = 0;  // findings and files both go by row
  for (const PlannedFile& file : plan.files) {
    if (!file.writesTag || !file.cuts.any()) continue;
    QString message;
    for (; next < plan.findings.size() && plan.findings[next].row <= file.row; ++next) {
      const NamingFinding& finding = plan.findings[next];
      if (finding.row == file.row && finding.kind == NamingFinding::Kind::tagValueCut)
        message = toQt(finding.message);
    }
    const std::pair<int, bool> columns[] = {
        {2, file.cuts.artist}, {3, file.cuts.title}, {4, file.cuts.album}};
    for (const auto& [column, isCut] : columns)
      if (isCut && file.row - 1 < rowCount()) cut.emplace(cellKey(file.row - 1, column), message);
  }
  cut_ = std::move(cut);
  audio_ = std::move(audio);
  repaintCells({Qt::BackgroundRole, Qt::ToolTipRole});
}

}  // namespace quaverly
