#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quaverly {

struct ReleaseProject;
class RunLock;

// The controls of page 3 that show a run.
struct RunControls {
  QLabel* ready;  // the line that invites to Make Release, where the progress stands
  QLabel* status;
  QPushButton* makeRelease;
  QProgressBar* progress;  // shown while the run goes on
  QPushButton* stop;       // shown while the run goes on
};

// Make Release (or the bar's Finish, or an Undo) as the page shows it: from the moment
// it plans over a long table or begins its run, the window shows how far it is, answers
// Stop and locks every other control; at the end it shows the page as before.
class RunController : public QObject {
public:
  RunController(ReleaseProject& project, QWidget* page, RunControls controls);
  ~RunController() override;

  // Runs `action` over the folder, its progress shown when `showsProgress`; `whileLocked`
  // follows while the run's lock still holds (listing the folder again shows the bar
  // full). Returns whether the run began: it set a status, so it may have changed files.
  bool run(bool showsProgress, const std::function<void()>& action,
           const std::function<void()>& whileLocked);
  // A run is showing (and the window handles events between its files).
  bool running() const { return running_; }
  // The project's status changed: the status line shows it, repainted at once but not
  // more often than a person can read.
  void showStatus();

private:
  void showRunning();
  bool showProgress(int done, int total);
  void endRun();

  ReleaseProject& project_;
  QWidget* page_;
  RunControls controls_;
  QElapsedTimer sinceStatusRepaint_, sinceEvents_, sincePlanning_;
  bool inAction_ = false;      // an action that shows its progress is under way
  bool running_ = false;       // its progress is shown
  bool stopAsked_ = false;
  bool began_ = false;         // it set a status
  bool shownFirstFile_ = false;  // it has shown its first file done
  std::unique_ptr<RunLock> lock_;
};

}  // namespace quaverly
