#include "ui/PageTwo.h"

#include <QLabel>
#include <QPushButton>

#include "project/ReleaseProject.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/PageLayout.h"
#include "ui/TrackGrid.h"

namespace quaverly {

PageTwo::PageTwo(ReleaseProject& project, QWidget* parent) : PictureBackdrop(parent) {
  placeLabel(this, "Edit Tracklist", 16, 12, titleFont());
  auto* instruction = new QLabel(
      "You must now fill out the table below. Before you start, press \"Prepare\" to load "
      "the filenames and fill the table with the default values.",
      this);
  // One line in the classic dialog font; a wider stand-in font may need a second one.
  instruction->setWordWrap(true);
  instruction->setGeometry(16, 34, 675, 28);
  instruction->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  prepare_ = new QPushButton("&Prepare / Reload", this);
  prepare_->setObjectName("btnPrepare");
  prepare_->setFont(headingFont());
  prepare_->setGeometry((707 - 120) / 2, 64, 120, 25);

  grid_ = new TrackGrid(project.tracks, this);
  grid_->setGeometry(17, 96, 672, 262);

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
