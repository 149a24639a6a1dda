#pragma once
#include <QListWidget>
#include <string>
#include <vector>

namespace quaverly {

// The preview list `lf`: one entry per preview line, each as wide as its own text, so
// that a long new name is never cut and the list scrolls sideways to the longest; each
// entry's tooltip holds its whole line, then the ID3v2 frames the run sets (given as
// kId3v2FramesRole), ahead of any warning set as its tooltip.
class PreviewList : public QListWidget {
public:
  static constexpr int kId3v2FramesRole = Qt::UserRole + 1;  // "TIT2, TPE1, TRCK"

  explicit PreviewList(QWidget* parent);

  void showLines(const std::vector<std::string>& lines);
};

}  // namespace quaverly
