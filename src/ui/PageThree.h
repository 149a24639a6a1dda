#pragma once
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/UndoRelease.h"
#include "ui/PictureBackdrop.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quaverly {

class FieldBindings;
class InterruptedBar;
class LatestOnlyWorker;
enum class FolderAction;
struct ReleasePlan;
class PreviewList;
struct ReleaseProject;
class RunController;
class SfvChecker;
class TrackGrid;

// Page 3: the file-name pattern and clean-up switches, the preview, the NFO details,
// Make Release with its progress, Stop and status line, and Undo Last Release.
class PageThree : public PictureBackdrop {
public:
  // `grid` is page 2's track grid, which shows the cells that the tag would cut.
  PageThree(ReleaseProject& project, FieldBindings& bindings, TrackGrid& grid,
            std::function<void()> configureNfo, std::function<void()> previewNfo, QWidget* parent);
  ~PageThree() override;

  void setConfigureNfoVisible(bool visible);
  std::vector<QWidget*> tabOrder() const;

  // The preview follows the fields that make the new names: a change asks for a fresh
  // preview, made once the changes have paused.
  void previewSoon();
  // The preview of another folder's rows means nothing: the list and its marks go.
  void clearPreview();
  // Another folder has its own record, or none: the list and the status go, Undo and
  // the interrupted bar follow the record.
  void folderChanged();
  // The bar that says when the folder's newest run is interrupted; the page shows it
  // as it shows Undo, from the record.
  void setInterruptedBar(InterruptedBar* bar);
  // Undo Last Release and the interrupted bar as the folder's record has them now.
  void showRecord();
  // Make Release, the bar's Finish or an Undo: the run, then the table listed again
  // from the folder and a fresh preview of it.
  void runFolderAction(FolderAction action);
  // Make Release is running (and the window handles events between its files).
  bool running() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void placeControls();
  void placeRunControls();
  // Plans the preview of the project as it stands now; the latest plan asked for is shown.
  void planPreview();
  void showPreview(const ReleasePlan& plan);
  // The release summary, and after a run the check of the SFV file it wrote.
  void showSummary();
  // The line under the list says what the run just did, until the preview is asked for.
  void showRunCounts();
  // What the folder's record says: a run on record, and whether it is interrupted.
  std::optional<RunOnRecord> readRecord();
  void showRecord(const std::optional<RunOnRecord>& run);

  ReleaseProject& project_;
  TrackGrid& grid_;
  QComboBox* namePattern_;
  QCheckBox* switches_[6];  // c0 to c5
  QPushButton *preview_, *configureNfo_, *previewNfo_, *makeRelease_, *stop_, *undo_;
  PreviewList* previewList_;
  QLabel *releaseSummary_, *findingsSummary_, *ready_, *status_;
  SfvChecker* sfvChecker_;
  QString releaseLine_, sfvLine_;  // the parts of the summary line
  QTimer* previewTimer_;
  LatestOnlyWorker* planner_;
  InterruptedBar* bar_ = nullptr;
  std::string barFolder_;  // the folder the bar was shown for
  RunController* run_;
  bool runCountsShown_ = false;
};

}  // namespace quaverly
