#include "ui/PageTwo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>
#include <string>

#include "actions/FillRows.h"
#include "actions/Prepare.h"
#include "core/TextUtil.h"
#include "naming/TrackTable.h"
#include "project/ReleaseProject.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/PageLayout.h"
#include "ui/PresetBox.h"
#include "ui/SfvChecker.h"
#include "ui/TrackGrid.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

std::string rowsChanged(const char* action, int rows) {
  return std::string(action) + " changed " + std::to_string(rows) +
         (rows == 1 ? " row." : " rows.");
}

}  // namespace

PageTwo::PageTwo(ReleaseProject& project, FieldBindings& bindings, QWidget* parent)
    : PictureBackdrop(parent), project_(project) {
  auto* title = placeLabel(this, "Edit &Tracklist", 16, 12, titleFont());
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
  grid_->setGeometry(17, 96, 672, 246);
  grid_->setAccessibleName("Tracklist");
  grid_->setAccessibleDescription(
      "One row per MP3 file: old file name, track number, artist, title and remix. "
      "Type to replace a cell, F2 to change it, Tab to move on.");
  title->setBuddy(grid_);
  placeEmptyNote();
  placeFillControls(project);
  sfvResult_ = new QLabel(this);
  sfvResult_->setObjectName("lSfvCheck");
  sfvResult_->setGeometry(17, 345, 672, 16);
  sfvResult_->setTextFormat(Qt::PlainText);  // file names are never markup
  sfvResult_->setAccessibleName("SFV check");
  sfvChecker_ = new SfvChecker(
      [this](const SfvCheck& check) {
        const QString text = toQt(sfvCheckText(check));
        const QString shown =
            sfvResult_->fontMetrics().elidedText(text, Qt::ElideRight, sfvResult_->width());
        sfvResult_->setText(shown);
        sfvResult_->setToolTip(shown == text ? QString() : text);
      },
      this);
  bindings.bindText(namesPattern_, project.namesPattern, Setting::namesPattern);

  connect(prepare_, &QPushButton::clicked, this, [this] {
    guarded([&] {
      startFromThisFolder();
      prepare(project_);
      showTracks();
    });
  });
}

// Left of Prepare the names pattern and its button, right of it the tags button.
void PageTwo::placeFillControls(ReleaseProject& project) {
  namesPattern_ = new PresetBox(this);
  namesPattern_->setObjectName("eNamesPattern");
  for (const char* preset : namesPatternPresets) namesPattern_->addItem(preset);
  namesPattern_->setGeometry(62, 66, 133, editHeight);
  labelBefore(namesPattern_, "Nam&es:");
  namesPattern_->setAccessibleName("Names pattern");
  namesPattern_->setToolTip(
      "How the old file names are read: %track%, %artist%, %title%, "
      "%remix% and the text between them; \".mp3\" need not be written.");

  fillFromNames_ = new QPushButton("Fill from Na&mes", this);
  fillFromNames_->setObjectName("btnFillFromNames");
  // The button takes the width its caption needs in the font at hand; the pattern box
  // gives it up, up to the gap before Prepare.
  constexpr int namesEnd = 290, gap = 3;
  const int buttonWidth = std::max(92, fillFromNames_->sizeHint().width());
  fillFromNames_->setGeometry(namesEnd - buttonWidth, 64, buttonWidth, 25);
  namesPattern_->resize(namesEnd - buttonWidth - gap - namesPattern_->x(), editHeight);
  fillFromNames_->setToolTip(
      "Fill track, artist, title and remix from each old file name, read "
      "by the pattern on the left.");

  fillFromTags_ = new QPushButton("Fill from Ta&gs", this);
  fillFromTags_->setObjectName("btnFillFromTags");
  fillFromTags_->setGeometry(591, 64, 98, 25);
  fillFromTags_->setToolTip(
      "Fill track, artist and title from the tags the files carry (ID3v2 first, else ID3v1).");

  // The status line is on page 3, so the count is also shown at the button pressed.
  const auto showChanged = [this, &project](QPushButton* button, const char* action, int rows) {
    grid_->showTracks();
    project.setStatus(rowsChanged(action, rows));
    QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), toQt(project.statusText),
                       button);
  };
  connect(fillFromTags_, &QPushButton::clicked, this, [this, &project, showChanged] {
    guarded([&] { showChanged(fillFromTags_, "Fill from Tags", fillFromTags(project)); });
  });
  connect(fillFromNames_, &QPushButton::clicked, this, [this, &project, showChanged] {
    guarded([&] {
      showChanged(fillFromNames_, "Fill from Names", fillFromNames(project, project.namesPattern));
    });
  });
}

void PageTwo::placeEmptyNote() {
  emptyNote_ = new QLabel(grid_->viewport());
  emptyNote_->setObjectName("lEmptyFolder");
  emptyNote_->setFont(headingFont());
  emptyNote_->setAlignment(Qt::AlignCenter);
  emptyNote_->setGeometry(0, 60, grid_->viewport()->width(), 40);
  emptyNote_->setAutoFillBackground(true);  // over the empty rows' lines
  emptyNote_->hide();
}

void PageTwo::startFromThisFolder() {
  if (listed_ && project_.sourceFolder != listedFolder_) grid_->clearRows();
  listed_ = true;
  listedFolder_ = project_.sourceFolder;
}

void PageTwo::prepareIfEmpty() {
  if (listed_ && project_.sourceFolder != listedFolder_) grid_->clearRows();
  // The rule of prepareIfEmpty: only a table without an old name in row 1 is listed
  // again, so from the same folder the rows keep their edits.
  if (project_.tracks.cell(0, 1).empty()) startFromThisFolder();
  quaverly::prepareIfEmpty(project_);
  showTracks();
}

void PageTwo::checkSfv() {
  sfvResult_->setText(sfvResult_->text().isEmpty() ? QString() : "SFV: checking\u2026");
  sfvChecker_->check(AddTrailingBackslash(project_.sourceFolder), project_.sfvName);
}

void PageTwo::showTracks() {
  grid_->showTracks();
  checkSfv();
  if (!listed_ || project_.tracks.count() > 0) {
    emptyNote_->hide();
    return;
  }
  emptyNote_->setText(DirectoryExists(RemoveTrailingBackslash(project_.sourceFolder))
                          ? "No MP3 files in this folder"
                          : "Folder not found");
  emptyNote_->setGeometry(0, 60, grid_->viewport()->width(), 40);
  emptyNote_->show();
}

// A pattern longer than its box shows its start, where the reading begins.
void PageTwo::showEvent(QShowEvent* event) {
  PictureBackdrop::showEvent(event);
  checkSfv();  // a run, or another program, may have changed the files since
  if (!namesPattern_->hasFocus()) namesPattern_->lineEdit()->setCursorPosition(0);
}

std::vector<QWidget*> PageTwo::tabOrder() const {
  return {namesPattern_, fillFromNames_, prepare_, fillFromTags_, grid_};  // as the row reads
}

}  // namespace quaverly
