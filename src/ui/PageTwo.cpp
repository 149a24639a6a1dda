#include "ui/PageTwo.h"

#include <QPushButton>

#include "core/ReleaseProject.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/PageLayout.h"
#include "ui/TrackGrid.h"

namespace quaverly {

PageTwo::PageTwo(ReleaseProject& project, QWidget* parent) : PictureBackdrop(parent) {
  placeLabel(this, "Edit Tracklist", 16, 12, titleFont());
  placeLabel(this,
             "You must now fill out the table below. Before you start, press \"Prepare\" to "
             "load the filenames and fill the table with the default values.",
             16, 38, dialogFont());

  prepare_ = new QPushButton("&Prepare / Reload", this);
  prepare_->setObjectName("btnPrepare");
  prepare_->setFont(headingFont());
  prepare_->setGeometry((707 - 120) / 2, 58, 120, 25);

  grid_ = new TrackGrid(project.tracks, this);
  grid_->setGeometry(17, 92, 672, 262);

  connect(prepare_, &QPushButton::clicked, this, [this, &project] {
    guarded([&] {
      prepare(project);
      grid_->showTracks();
    });
  });
}

std::vector<QWidget*> PageTwo::tabOrder() const {
  return {prepare_, grid_};
}

}  // namespace quaverly
