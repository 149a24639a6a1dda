#include "ui/RunController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "project/ReleaseProject.h"
#include "ui/EventGuard.h"
#include "ui/RunLock.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

// A run over thousands of files changes the status for every file; painting each
// change would cost more than the work, while a person cannot read faster than this.
constexpr qint64 statusRepaintInterval = 15;
// Between files the window handles its events at most this often: often enough that
// it paints and answers Stop at once, seldom enough that it costs the run nothing.
constexpr qint64 runEventInterval = 30;
// How long Make Release may plan before the window shows itself busy, in milliseconds.
constexpr qint64 planningShownAfter = 50;

}  // namespace

RunController::RunController(ReleaseProject& project, QWidget* page, RunControls controls)
    : QObject(page), project_(project), page_(page), controls_(controls) {
  // A second press, or one that arrives after the run, asks for nothing new.
  connect(controls_.stop, &QPushButton::clicked, this, [this] { stopAsked_ = running_; });
}

RunController::~RunController() = default;

bool RunController::run(bool showsProgress, const std::function<void()>& action,
                        const std::function<void()>& whileLocked) {
  inAction_ = showsProgress;
  if (showsProgress)
    project_.onProgress = [this](int done, int total) { return showProgress(done, total); };
  guarded(action);
  project_.onProgress = nullptr;
  if (running_) project_.onProgress = [this](int, int total) { return showProgress(total, total); };
  whileLocked();
  const bool began = began_;
  endRun();
  return began;
}

void RunController::showStatus() {
  // Make Release sets no status before its first change (only a stop while it plans).
  began_ = began_ || inAction_;
  if (inAction_ && !running_) showRunning();
  QLabel* status = controls_.status;
  status->setText(toQt(project_.statusText));
  if (sinceStatusRepaint_.isValid() && sinceStatusRepaint_.elapsed() < statusRepaintInterval)
    return;
  status->repaint();
  sinceStatusRepaint_.start();
}

// Make Release is planning over a long table or has begun its run: from here on the
// window shows how far it is and answers Stop, and nothing else can be changed (the
// question, if one comes, stands over it).
void RunController::showRunning() {
  running_ = true;
  stopAsked_ = false;
  QProgressBar* progress = controls_.progress;
  lock_ = std::make_unique<RunLock>(page_->window(),
                                    std::initializer_list<QWidget*>{controls_.stop, progress});
  progress->setRange(0, std::max(1, project_.tracks.count()));
  progress->setValue(0);
  controls_.ready->hide();
  progress->show();
  controls_.stop->show();
  controls_.stop->setFocus();
  page_->window()->repaint();  // also where the question box stood
  QCoreApplication::processEvents();
  sinceEvents_.start();
}

bool RunController::showProgress(int done, int total) {
  if (!running_) {
    // Listing the folder again after a run that never began (No at the question) has
    // nothing to show.
    if (done > 0) return true;
    // Planning calls with nothing done yet; only a long one shows the window busy, so
    // that an ordinary folder goes straight to the question.
    if (done == 0 && !sincePlanning_.isValid()) sincePlanning_.start();
    if (done == 0 && sincePlanning_.elapsed() < planningShownAfter) return true;
    showRunning();
  }
  // The first file after a long plan also paints where the question stood, and lets
  // Stop be pressed from the start.
  const bool first = done > 0 && !shownFirstFile_;
  if (first) shownFirstFile_ = true;
  if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= runEventInterval || done == total ||
      first) {
    controls_.progress->setMaximum(total);
    controls_.progress->setValue(done);
    QCoreApplication::processEvents();
    sinceEvents_.start();
  }
  return !stopAsked_;
}

void RunController::endRun() {
  project_.onProgress = nullptr;
  lock_.reset();
  controls_.progress->hide();
  controls_.stop->hide();
  controls_.ready->show();
  if (running_) controls_.makeRelease->setFocus();
  running_ = inAction_ = stopAsked_ = began_ = shownFirstFile_ = false;
  sincePlanning_.invalidate();
}

}  // namespace quaverly
