#include "ui/PreviewList.h"

#include "ui/UiText.h"

namespace quaverly {

namespace {

class PreviewEntry : public QListWidgetItem {
public:
  using QListWidgetItem::QListWidgetItem;
  QListWidgetItem* clone() const override { return new PreviewEntry(*this); }
  QVariant data(int role) const override {
    if (role != Qt::ToolTipRole) return QListWidgetItem::data(role);
    QString tip = text();
    const QString frames = QListWidgetItem::data(PreviewList::kId3v2FramesRole).toString();
    if (!frames.isEmpty())
      tip += "\nID3v2 tag: sets " + frames + "; every other frame stays as it is.";
    const QString note = QListWidgetItem::data(role).toString();
    return note.isEmpty() ? tip : tip + '\n' + note;
  }
};

}  // namespace

PreviewList::PreviewList(QWidget* parent) : QListWidget(parent) {
  setObjectName("lf");
  setUniformItemSizes(false);  // uniform sizes would size every entry by the first
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tens of thousands of entries, each measured, are laid out a batch at a time
  // between events, so the window answers while a long list settles.
  setLayoutMode(QListView::Batched);
  setBatchSize(500);
  setIconSize(QSize(12, 12));  // a warning mark must not make its line taller
}

void PreviewList::showLines(const std::vector<std::string>& lines) {
  setUpdatesEnabled(false);
  clear();
  for (const std::string& line : lines) addItem(new PreviewEntry(toQt(line)));
  setUpdatesEnabled(true);
}

}  // namespace quaverly
