#include "ui/PreviewList.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <array>

#include "ui/PreviewListModel.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

// The lines measured exactly for the width of every entry: the widest by a quick
// estimate, which kerning and shaping change by a few pixels at most.
constexpr size_t measuredLines = 16;

}  // namespace

PreviewList::PreviewList(const std::vector<std::string>& lines, QWidget* parent)
    : QListView(parent), lines_(lines), entries_(new PreviewListModel(lines, this)) {
  setObjectName("lf");
  setModel(entries_);
  setUniformItemSizes(true);  // every entry is given the size of the widest
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(12, 12));  // a warning mark must not make its line taller
}

int PreviewList::count() const {
  return entries_->rowCount();
}

void PreviewList::clear() {
  entries_->show(0, PreviewMarks(), QSize());
}

void PreviewList::showLines(PreviewMarks marks) {
  entries_->show(0, PreviewMarks(), QSize());
  // The entries' size is worked out from the lines before they are shown.
  std::vector<QString> texts;
  for (const PreviewMarks::Note& note : marks.first) texts.push_back(note.text);
  // A quick estimate of each line's width from the widths of its bytes finds the
  // widest few, which are then measured as the list draws them.
  const QFontMetrics metrics(font());
  std::array<int, 128> advance{};
  for (int c = 32; c < 128; ++c) advance[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  const int wide = metrics.maxWidth();
  std::vector<std::pair<int, size_t>> widest;  // estimate, line
  for (size_t i = 0; i < lines_.size(); ++i) {
    int width = 0;
    for (const unsigned char c : lines_[i])
      width += c < 32 ? 0 : c < 128 ? advance[c] : (c & 0xC0) == 0xC0 ? wide : 0;
    widest.emplace_back(width, i);
  }
  const size_t kept = std::min(measuredLines, widest.size());
  std::partial_sort(widest.begin(), widest.begin() + static_cast<std::ptrdiff_t>(kept), widest.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < kept; ++i) texts.push_back(toQt(lines_[widest[i].second]));

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  QSize size;
  for (const bool marked : {false, true}) {
    if (marked && marks.first.empty() && marks.byRow.empty()) break;
    if (marked) {
      option.features |= QStyleOptionViewItem::HasDecoration;
      option.icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
      option.decorationSize = iconSize();
    }
    for (const QString& text : texts) {
      option.text = text;
      size = size.expandedTo(style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this));
    }
  }
  entries_->show(lines_.size(), std::move(marks), size);
}

}  // namespace quaverly
