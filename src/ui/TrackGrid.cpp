#include "ui/TrackGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <array>
#include <unordered_map>
#include <vector>

#include "naming/TrackTable.h"
#include "ui/SingleLine.h"
#include "ui/TrackGridModel.h"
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

}  // namespace

TrackGrid::TrackGrid(TrackTable& tracks, QWidget* parent)
    : QTableView(parent), tracks_(tracks), cells_(new TrackGridModel(tracks, this)) {
  setObjectName("sg");
  setModel(cells_);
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
  for (int column = 0; column < TrackTable::columns; ++column)
    setColumnWidth(column, columnWidths[static_cast<size_t>(column)]);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(true);
  setItemDelegate(new OneLineCells(this));
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(cells_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
            if (roles.contains(Qt::EditRole)) emit cellEdited(from.row(), from.column());
          });
}

void TrackGrid::showTracks() {
  // Every row is read from the table as it is painted: a refresh costs nothing per row.
  cells_->showRows();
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

void TrackGrid::markCutTags(const ReleasePlan& plan) {
  std::vector<FileAudio> audio;
  for (const PlannedFile& file : plan.files) {
    if (!file.present || file.row < 1) continue;
    if (audio.size() < static_cast<size_t>(file.row)) audio.resize(static_cast<size_t>(file.row));
    audio[static_cast<size_t>(file.row - 1)] = {file.durationMs,    file.bitrateKbps,
                                                file.sampleRate,    file.channels,
                                                file.variableBitrate, true, file.encoder};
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
      if (isCut && file.row - 1 < cells_->rowCount())
        cut.emplace(TrackGridModel::cellKey(file.row - 1, column), message);
  }
  cells_->setMarks(std::move(cut), std::move(audio));
}

}  // namespace quaverly
