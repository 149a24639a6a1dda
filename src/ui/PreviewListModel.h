#pragma once
#include <QAbstractListModel>
#include <QIcon>
#include <QSize>
#include <string>
#include <vector>

#include "ui/PreviewList.h"

namespace quaverly {

// The entries of the preview list: the notes of PreviewMarks::first, then one entry per
// preview line, marked as PreviewMarks says. Every entry has the one size set, so that
// the list lays out any number of them at once.
class PreviewListModel : public QAbstractListModel {
public:
  PreviewListModel(const std::vector<std::string>& lines, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Shows `count` of the lines (0: none) with `marks`, each entry `size` big.
  void show(size_t count, PreviewMarks marks, QSize size);
  size_t firstCount() const { return marks_.first.size(); }

private:
  QVariant mark(const PreviewMarks::Note* note, int role) const;

  const std::vector<std::string>& lines_;
  size_t count_ = 0;  // the lines shown: they may change before the list is told
  PreviewMarks marks_;
  QSize size_;
  QIcon warning_, stop_;
};

}  // namespace quaverly
