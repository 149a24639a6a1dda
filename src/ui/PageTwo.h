#pragma once
#include <vector>

#include "ui/Background.h"

class QComboBox;
class QPushButton;

namespace quaverly {

class FieldBindings;
struct ReleaseProject;
class TrackGrid;

// Page 2: the track grid, the Prepare action and the two ways of filling the grid
// from the files themselves.
class PageTwo : public PictureBackdrop {
public:
  PageTwo(ReleaseProject& project, FieldBindings& bindings, QWidget* parent);

  TrackGrid* grid() const { return grid_; }
  std::vector<QWidget*> tabOrder() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void placeFillControls(ReleaseProject& project);

  QPushButton* prepare_;
  QPushButton *fillFromTags_, *fillFromNames_;
  QComboBox* namesPattern_;
  TrackGrid* grid_;
};

}  // namespace quaverly
