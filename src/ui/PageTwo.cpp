#include "ui/PageTwo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "naming/TagImport.h"
#include "project/ReleaseProject.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/PageLayout.h"
#include "ui/TrackGrid.h"

namespace quaverly {

namespace {

std::string rowsChanged(const char* action, int rows) {
  return std::string(action) + " changed " + std::to_string(rows) +
         (rows == 1 ? " row." : " rows.");
}

}  // namespace

PageTwo::PageTwo(ReleaseProject& project, FieldBindings& bindings, QWidget* parent)
    : PictureBackdrop(parent) {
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
  placeFillControls(project);
  bindings.bindText(namesPattern_, project.namesPattern, Setting::namesPattern);

  connect(prepare_, &QPushButton::clicked, this, [this, &project] {
    guarded([&] {
      prepare(project);
      grid_->showTracks();
    });
  });
}

// Left of Prepare the names pattern and its button, right of it the tags button.
void PageTwo::placeFillControls(ReleaseProject& project) {
  namesPattern_ = new QComboBox(this);
  namesPattern_->setObjectName("eNamesPattern");
  namesPattern_->setEditable(true);
  namesPattern_->setInsertPolicy(QComboBox::NoInsert);
  namesPattern_->setCompleter(nullptr);
  for (const char* preset : namesPatternPresets) namesPattern_->addItem(preset);
  namesPattern_->setGeometry(17, 66, 178, editHeight);
  namesPattern_->setAccessibleName("Names pattern");
  namesPattern_->setToolTip(
      "How the old file names are read: %track%, %artist%, %title%, "
      "%remix% and the text between them; \".mp3\" need not be written.");

  fillFromNames_ = new QPushButton("Fill from Na&mes", this);
  fillFromNames_->setObjectName("btnFillFromNames");
  fillFromNames_->setGeometry(198, 64, 92, 25);
  fillFromNames_->setToolTip(
      "Fill track, artist, title and remix from each old file name, read "
      "by the pattern on the left.");

  fillFromTags_ = new QPushButton("Fill from Ta&gs", this);
  fillFromTags_->setObjectName("btnFillFromTags");
  fillFromTags_->setGeometry(591, 64, 98, 25);
  fillFromTags_->setToolTip(
      "Fill track, artist and title from the tags the files carry (ID3v2 first, else ID3v1).");

  connect(fillFromTags_, &QPushButton::clicked, this, [this, &project] {
    guarded([&] {
      const int rows = fillFromTags(project);
      grid_->showTracks();
      project.setStatus(rowsChanged("Fill from Tags", rows));
    });
  });
  connect(fillFromNames_, &QPushButton::clicked, this, [this, &project] {
    guarded([&] {
      const int rows = fillFromNames(project, project.namesPattern);
      grid_->showTracks();
      project.setStatus(rowsChanged("Fill from Names", rows));
    });
  });
}

// A pattern longer than its box shows its start, where the reading begins.
void PageTwo::showEvent(QShowEvent* event) {
  PictureBackdrop::showEvent(event);
  if (!namesPattern_->hasFocus()) namesPattern_->lineEdit()->setCursorPosition(0);
}

std::vector<QWidget*> PageTwo::tabOrder() const {
  return {prepare_, namesPattern_, fillFromNames_, fillFromTags_, grid_};
}

}  // namespace quaverly
