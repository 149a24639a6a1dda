#pragma once
#include <vector>

#include "ui/Background.h"

class QPushButton;

namespace quaverly {

struct ReleaseProject;
class TrackGrid;

// Page 2: the track grid and the Prepare action.
class PageTwo : public PictureBackdrop {
public:
  PageTwo(ReleaseProject& project, QWidget* parent);

  TrackGrid* grid() const { return grid_; }
  std::vector<QWidget*> tabOrder() const;

private:
  QPushButton* prepare_;
  TrackGrid* grid_;
};

}  // namespace quaverly
