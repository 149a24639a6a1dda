#include "ui/PreviewList.h"

#include <QBrush>
#include <QColor>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <array>

#include "ui/UiText.h"

namespace quaverly {

namespace {

// The lines measured exactly for the width of every entry: the widest by a quick
// estimate, which kerning and shaping change by a few pixels at most.
constexpr size_t measuredLines = 16;
const QColor warningColour(176, 72, 0), stopColour(192, 0, 0);

// An entry of the list: what it shows is the list's, read as it is painted. Any other
// role is kept as an item keeps it.
class PreviewEntry : public QListWidgetItem {
public:
  PreviewEntry() { setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); }
  QListWidgetItem* clone() const override { return new QListWidgetItem(text()); }

  QVariant data(int role) const override {
    const auto* list = static_cast<const PreviewList*>(listWidget());
    if (!list || !shownByList(role)) return QListWidgetItem::data(role);
    return list->shownData(list->row(this), role);
  }

private:
  static bool shownByList(int role) {
    return role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::DecorationRole ||
           role == Qt::ForegroundRole || role == Qt::SizeHintRole;
  }
};

}  // namespace

PreviewList::PreviewList(const std::vector<std::string>& lines, QWidget* parent)
    : QListWidget(parent), lines_(lines) {
  setObjectName("lf");
  setUniformItemSizes(true);  // every entry is given the size of the widest
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(12, 12));  // a warning mark must not make its line taller
  warning_ = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  stop_ = style()->standardIcon(QStyle::SP_MessageBoxCritical);
}

void PreviewList::showLines(PreviewMarks marks) {
  const QSize size = entrySize(marks);
  const int entries = static_cast<int>(marks.first.size() + lines_.size());
  clear();
  marks_ = std::move(marks);
  size_ = size;
  // The entries are made while the view is not told of each: it lays them out once, all
  // of one size, as for a change of the list's layout.
  emit model()->layoutAboutToBeChanged();
  {
    const QSignalBlocker quietEntries(model());
    for (int i = 0; i < entries; ++i) addItem(new PreviewEntry);
  }
  emit model()->layoutChanged();
}

QSize PreviewList::entrySize(const PreviewMarks& marks) const {
  std::vector<QString> texts;
  for (const PreviewMarks::Note& note : marks.first) texts.push_back(note.text);
  // A quick estimate of each line's width from the widths of its bytes finds the
  // widest few, which are then measured as the list draws them.
  const QFontMetrics metrics(font());
  std::array<int, 128> advance{};
  for (int c = 32; c < 128; ++c)
    advance[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  const int wide = metrics.maxWidth();
  std::vector<std::pair<int, size_t>> widest;  // estimate, line
  for (size_t i = 0; i < lines_.size(); ++i) {
    int width = 0;
    for (const unsigned char c : lines_[i])
      width += c < 32 ? 0 : c < 128 ? advance[c] : (c & 0xC0) == 0xC0 ? wide : 0;
    widest.emplace_back(width, i);
  }
  const size_t kept = std::min(measuredLines, widest.size());
  std::partial_sort(widest.begin(), widest.begin() + static_cast<std::ptrdiff_t>(kept),
                    widest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < kept; ++i) texts.push_back(toQt(lines_[widest[i].second]));

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  QSize size;
  for (const bool marked : {false, true}) {
    if (marked && marks.first.empty() && marks.byRow.empty()) break;
    if (marked) {
      option.features |= QStyleOptionViewItem::HasDecoration;
      option.icon = warning_;
      option.decorationSize = iconSize();
    }
    for (const QString& text : texts) {
      option.text = text;
      const QSize needed =
          style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
      // A mark is no taller than its line: it makes the entry wider only.
      size = size.isValid() && marked ? QSize(std::max(size.width(), needed.width()), size.height())
                                      : size.expandedTo(needed);
    }
  }
  return size;
}

QVariant PreviewList::mark(const PreviewMarks::Note* note, int role) const {
  if (!note) return {};
  if (role == Qt::DecorationRole) return note->blocks ? stop_ : warning_;
  return QBrush(note->blocks ? stopColour : warningColour);
}

QVariant PreviewList::shownData(int entry, int role) const {
  if (entry < 0) return {};
  if (role == Qt::SizeHintRole) return size_.isValid() ? QVariant(size_) : QVariant();
  const size_t at = static_cast<size_t>(entry);
  if (at < marks_.first.size()) {
    const PreviewMarks::Note& note = marks_.first[at];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return note.text;
    return role == Qt::DecorationRole || role == Qt::ForegroundRole ? mark(&note, role)
                                                                    : QVariant();
  }
  // The lines may have changed before the list is told.
  const size_t line = at - marks_.first.size();
  if (line >= lines_.size()) return {};
  const int row = static_cast<int>(line) + 1;
  const auto found = marks_.byRow.find(row);
  const PreviewMarks::Note* note = found == marks_.byRow.end() ? nullptr : &found->second;
  switch (role) {
    case Qt::DisplayRole: return toQt(lines_[line]);
    case Qt::DecorationRole:
    case Qt::ForegroundRole: return mark(note, role);
    case Qt::ToolTipRole: {
      QString tip = toQt(lines_[line]);
      const size_t set = line < marks_.frameSetOfRow.size() ? marks_.frameSetOfRow[line] : 0;
      if (set > 0 && set < marks_.frameSets.size())
        tip += "\nID3v2 tag: sets " + marks_.frameSets[set] + "; every other frame stays as it is.";
      return note ? tip + '\n' + note->text : tip;
    }
    default: return {};
  }
}

}  // namespace quaverly
