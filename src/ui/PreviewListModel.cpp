/*
 * Answers a view's requests for text, icons, colours, tooltips and sizes from a borrowed vector of
 * lines and its own copy of the marks. Nothing is built per entry: each request works out from the
 * row number whether a leading note or a line is meant. A new count, marks and size come in
 * together through one model reset.
 */
#include "ui/PreviewListModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>

#include "ui/UiText.h"

namespace quaverly {

namespace {

const QColor warningColour(176, 72, 0), stopColour(192, 0, 0);

}  // namespace

PreviewListModel::PreviewListModel(const std::vector<std::string>& lines, QObject* parent)
    : QAbstractListModel(parent),
      lines_(lines),
      warning_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      stop_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical)) {}

int PreviewListModel::rowCount(const QModelIndex& parent) const {
  // Entries have no children, so a valid parent gives 0. The count is the one last given to show,
  // not the vector's present size.
  return parent.isValid() ? 0 : static_cast<int>(marks_.first.size() + count_);
}

void PreviewListModel::show(size_t count, PreviewMarks marks, QSize size) {
  // All three fields change inside the reset, so views drop their old indexes and never pair new
  // marks with an old count.
  beginResetModel();
  count_ = count;
  marks_ = std::move(marks);
  size_ = size;
  endResetModel();
}

QVariant PreviewListModel::mark(const PreviewMarks::Note* note, int role) const {
  if (!note) return {};
  if (role == Qt::DecorationRole) return note->blocks ? stop_ : warning_;
  return QBrush(note->blocks ? stopColour : warningColour);
}

QVariant PreviewListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::SizeHintRole) return size_.isValid() ? QVariant(size_) : QVariant();
  const size_t entry = static_cast<size_t>(index.row());
  if (entry < marks_.first.size()) {
    const PreviewMarks::Note& note = marks_.first[entry];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return note.text;
    return role == Qt::DecorationRole || role == Qt::ForegroundRole ? mark(&note, role) : QVariant();
  }
  const size_t line = entry - marks_.first.size();
  // The vector can have shrunk since count_ was set; such entries stay blank instead of reading
  // past its end.
  if (line >= lines_.size()) return {};
  const int row = static_cast<int>(line) + 1;
  const auto found = marks_.byRow.find(row);
  const PreviewMarks::Note* note = found == marks_.byRow.end() ? nullptr : &found->second;
  switch (role) {
    case Qt::DisplayRole:
      return toQt(lines_[line]);
    case Qt::DecorationRole:
    case Qt::ForegroundRole:
      return mark(note, role);
    case Qt::ToolTipRole: {
      QString tip = toQt(lines_[line]);
      // A line beyond the table counts as index 0, which adds no frame text.
      const size_t set = line < marks_.frameSetOfRow.size() ? marks_.frameSetOfRow[line] : 0;
      if (set > 0 && set < marks_.frameSets.size())
        tip += "\nID3v2 tag: sets " + marks_.frameSets[set] + "; every other frame stays as it is.";
      return note ? tip + '\n' + note->text : tip;
    }
    default:
      return {};
  }
}

}  // namespace quaverly
