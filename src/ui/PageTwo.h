#pragma once
#include <string>
#include <vector>

#include "ui/PictureBackdrop.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace quaverly {

class FieldBindings;
struct ReleaseProject;
class SfvChecker;
class TrackGrid;

// Page 2: the track grid, the Prepare action and the two ways of filling the grid
// from the files themselves.
class PageTwo : public PictureBackdrop {
public:
  PageTwo(ReleaseProject& project, FieldBindings& bindings, QWidget* parent);

  TrackGrid* grid() const { return grid_; }
  // What Next does on arriving here: the folder is listed when the table is empty,
  // and a folder other than the one the rows came from is listed afresh.
  void prepareIfEmpty();
  // Shows the table's rows, or why there are none.
  void showTracks();
  // Checks the folder's SFV file, if it holds one, off the window's thread; `lSfvCheck`
  // shows the result when it comes.
  void checkSfv();
  std::vector<QWidget*> tabOrder() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void placeFillControls(ReleaseProject& project);
  void placeEmptyNote();
  void startFromThisFolder();

  ReleaseProject& project_;
  QPushButton* prepare_;
  QPushButton *fillFromTags_, *fillFromNames_;
  QComboBox* namesPattern_;
  TrackGrid* grid_;
  QLabel* emptyNote_;
  QLabel* sfvResult_;
  SfvChecker* sfvChecker_;
  std::string listedFolder_;  // the folder the rows came from
  bool listed_ = false;       // some Prepare has run
};

}  // namespace quaverly
