#include "ui/TrackGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <array>

#include "naming/TrackTable.h"
#include "release/ReleaseSummary.h"
#include "ui/EventGuard.h"
#include "ui/SingleLine.h"
#include "ui/UiText.h"
#include "ui/WindowPalette.h"

namespace quaverly {

namespace {

constexpr std::array<int, TrackTable::columns> columnWidths{117, 21, 180, 201, 125};
constexpr int gridRowHeight = 17;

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

// A cell whose tooltip is its whole text, ahead of any note set as its tooltip: a
// column narrower than a long file name would otherwise hide the name's end.
class TrackCell : public QTableWidgetItem {
public:
  using QTableWidgetItem::QTableWidgetItem;
  QTableWidgetItem* clone() const override { return new TrackCell(*this); }

private:
  // The Old File cell names the file, so it tells what its audio is.
  QString audio() const {
    const auto* grid = dynamic_cast<const TrackGrid*>(tableWidget());
    return grid && column() == 0 ? grid->audioNote(row()) : QString();
  }

public:
  QVariant data(int role) const override {
    if (role != Qt::ToolTipRole) return QTableWidgetItem::data(role);
    QStringList lines;
    for (const QString& line : {text(), QTableWidgetItem::data(role).toString(), audio()})
      if (!line.isEmpty()) lines << line;
    return lines.join('\n');
  }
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
  connect(this, &QTableWidget::cellChanged, this,
          [this](int row, int column) { guarded([&] { takeEdit(row, column); }); });
  showTracks();
}

void TrackGrid::showTracks() {
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  clearMarks();  // they belong to the rows as they were checked
  const int rows = tracks_.rowCount() - 1;
  setRowCount(rows);
  // Items that are already there are reused, so a refresh of an unchanged table of
  // thousands of rows costs only the comparisons.
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < TrackTable::columns; ++column) {
      const QString text = toQt(tracks_.cell(column, row + 1));
      if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
      else
        setItem(row, column, new TrackCell(text));
    }
  }
  setUpdatesEnabled(true);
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

QString TrackGrid::audioNote(int row) const {
  return row >= 0 && static_cast<size_t>(row) < audioNotes_.size() ? audioNotes_[static_cast<size_t>(row)]
                                                                    : QString();
}

void TrackGrid::markCutTags(const ReleasePlan& plan) {
  const QSignalBlocker quiet(this);
  clearMarks();
  for (const PlannedFile& file : plan.files) {
    if (!file.present || file.row < 1) continue;
    if (audioNotes_.size() < static_cast<size_t>(file.row)) audioNotes_.resize(static_cast<size_t>(file.row));
    audioNotes_[static_cast<size_t>(file.row - 1)] = toQt(trackAudioText(file));
  }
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
    for (const auto& [column, cut] : columns) {
      QTableWidgetItem* cell = cut ? item(file.row - 1, column) : nullptr;
      if (!cell) continue;
      cell->setBackground(QColor(255, 222, 173));
      cell->setToolTip(message);
      marked_.push_back(cell);
    }
  }
}

void TrackGrid::clearMarks() {
  audioNotes_.clear();
  for (QTableWidgetItem* cell : marked_) {
    cell->setBackground(QBrush());
    cell->setToolTip(QString());
  }
  marked_.clear();
}

void TrackGrid::takeEdit(int row, int column) {
  QTableWidgetItem* cell = item(row, column);
  std::string& value = tracks_.cell(column, row + 1);
  if (!cell) {
    value.clear();
    return;
  }
  // A cell is one value of a file name, a tag and a playlist line: one line only.
  const QString text = cell->text();
  const QString line = firstLine(text);
  if (line != text) {
    const QSignalBlocker quiet(this);
    cell->setText(line);
  }
  value = fromQtKeeping(line, value);
}

}  // namespace quaverly
