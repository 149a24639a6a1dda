#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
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
  using Action = std::function<void(ReleaseProject&)>;

  RunController(ReleaseProject& project, QWidget* page, RunControls controls);
  ~RunController() override;

  // Runs `action` over the project, and then `afterwards` (also after an error of
  // `action`). When `showsProgress`, both run off the window's thread over a copy of
  // the project, which takes the project's place when they end, while the window paints,
  // shows how far the run is, answers Stop and asks the run's questions; the call
  // returns when they end. Returns whether the run began: it set a status, so it may
  // have changed files.
  bool run(bool showsProgress, const Action& action, const Action& afterwards);
  // A run is showing (and the window handles events while it goes on).
  bool running() const { return running_; }
  // The project's status changed: the status line shows it, repainted at once but not
  // more often than a person can read.
  void showStatus();

private:
  struct Conversation;
  void runOffThread(const Action& action, const Action& afterwards);
  void showRunning();
  bool showProgress(int done, int total);
  void endRun();

  ReleaseProject& project_;
  QWidget* page_;
  RunControls controls_;
  QElapsedTimer sinceStatusRepaint_, sincePlanning_;
  bool inAction_ = false;                         // an action that shows its progress is under way
  bool running_ = false;                          // its progress is shown
  bool began_ = false;                            // it set a status
  std::shared_ptr<std::atomic<bool>> stopAsked_;  // read by the run between files
  std::unique_ptr<RunLock> lock_;
};

}  // namespace quaverly
