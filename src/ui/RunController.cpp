#include "ui/RunController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "ui/EventGuard.h"
#include "ui/RunLock.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

// A run over thousands of files changes the status for every file; painting each
// change would cost more than the work, while a person cannot read faster than this.
constexpr qint64 statusRepaintInterval = 15;
// How often the run tells the window how far it is, at most.
constexpr std::chrono::milliseconds reportInterval{15};
// How long Make Release may plan before the window shows itself busy, in milliseconds.
constexpr qint64 planningShownAfter = 50;

// Passes on what the run reports at most every reportInterval, and always what `always`
// says must be seen.
class Pacing {
public:
  bool due(bool always) {
    const auto now = std::chrono::steady_clock::now();
    if (!always && reported_ && now - last_ < reportInterval) return false;
    reported_ = true;
    last_ = now;
    return true;
  }

private:
  bool reported_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

RunController::RunController(ReleaseProject& project, QWidget* page, RunControls controls)
    : QObject(page),
      project_(project),
      page_(page),
      controls_(controls),
      stopAsked_(std::make_shared<std::atomic<bool>>(false)) {
  // A second press, or one that arrives after the run, asks for nothing new.
  connect(controls_.stop, &QPushButton::clicked, this, [this] {
    if (running_) *stopAsked_ = true;
  });
}

RunController::~RunController() = default;

bool RunController::run(bool showsProgress, const Action& action, const Action& afterwards) {
  inAction_ = showsProgress;
  if (showsProgress) {
    project_.onProgress = [this](int done, int total) { return showProgress(done, total); };
    runOffThread(action, afterwards);
  } else {
    guarded([&] { action(project_); });
    guarded([&] { afterwards(project_); });
  }
  const bool began = began_;
  endRun();
  return began;
}

// What the window's thread and the run's tell each other. Until the window shows the
// run, it waits here without handling its events, as for a run on its own thread: it
// answers the run's questions, and shows the run once the run sets its first status or
// has planned for a while. From then on the window handles its events, and the run
// sends it its questions, progress and status through queued calls.
struct RunController::Conversation {
  std::mutex mutex;
  std::condition_variable changed;
  bool shown = false;         // the window shows the run and handles its events
  bool wantsShowing = false;  // the run has begun, or plans for long
  bool ended = false;
  bool statusSet = false;
  std::string status;             // the run's newest status
  int done = 0, total = 0;        // how far the run has told it is
  std::function<int()> question;  // asked while the window waits
  std::optional<int> answer;
  QEventLoop* waiting = nullptr;  // the window's loop while it shows the run
};

void RunController::runOffThread(const Action& action, const Action& afterwards) {
  // The time to show the window busy counts from the press, the copy included.
  const auto showBusyAt =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(planningShownAfter);
  // The run works on a copy, without the preview lines, which it does not read.
  std::vector<std::string> lines = std::move(project_.previewLines);
  auto copy = std::make_shared<ReleaseProject>(project_);
  project_.previewLines = std::move(lines);
  ReleaseProject* running = copy.get();
  Conversation talk;
  QElapsedTimer planning;
  // Now and then (and after the first file and the last) the run waits while the window
  // shows how far it is and handles what is waiting, a press of Stop first of all. After
  // its first file the run waits for the window to show it, so that whatever the window
  // was asked before the run (a press of Stop, a timer) is handled by then, however
  // quickly the run goes and however busy the machine is.
  copy->onProgress = [this, &talk, &planning, stop = stopAsked_, pacing = Pacing(),
                      firstFile = true](int done, int total) mutable {
    std::unique_lock lock(talk.mutex);
    if (done > 0) std::tie(talk.done, talk.total) = std::pair(done, total);
    const bool first =
        done > 0 && (talk.shown || talk.statusSet) && std::exchange(firstFile, false);
    if (first) talk.changed.wait(lock, [&] { return talk.shown; });
    if (!talk.shown) {
      // After a run that never began (No at the question) the listing has nothing to show.
      if (done == 0 && !planning.isValid()) planning.start();
      if (done == 0 && planning.elapsed() >= planningShownAfter && !talk.wantsShowing) {
        talk.wantsShowing = true;
        talk.changed.notify_all();
      }
      return !*stop;
    }
    lock.unlock();
    if (pacing.due(done == total || first))
      QMetaObject::invokeMethod(
          this,
          [this, done, total] {
            showProgress(done, total);
            QCoreApplication::processEvents();
          },
          Qt::BlockingQueuedConnection);
    return !*stop;
  };
  copy->onStatusChanged = [this, &talk, running, pacing = Pacing()]() mutable {
    std::lock_guard lock(talk.mutex);
    talk.status = running->statusText;
    talk.statusSet = true;
    if (!talk.shown) {
      talk.wantsShowing = true;
      talk.changed.notify_all();
    } else if (pacing.due(false)) {
      QMetaObject::invokeMethod(
          this, [this, text = talk.status] { project_.setStatus(text); }, Qt::QueuedConnection);
    }
  };
  const platform::MessageBoxHandler ask = platform::InstalledMessageBoxHandler();
  if (ask)
    platform::SetMessageBoxHandler(
        [this, ask, &talk](const std::string& text, const std::string& caption, unsigned flags) {
          if (QThread::currentThread() == thread()) return ask(text, caption, flags);
          std::unique_lock lock(talk.mutex);
          if (!talk.shown) {
            talk.question = [&] { return ask(text, caption, flags); };
            talk.changed.notify_all();
            talk.changed.wait(lock, [&] { return talk.answer.has_value(); });
            const int answer = *talk.answer;
            talk.answer.reset();
            return answer;
          }
          lock.unlock();
          int answer = 0;
          QMetaObject::invokeMethod(
              this, [&] { answer = ask(text, caption, flags); }, Qt::BlockingQueuedConnection);
          return answer;
        });

  std::exception_ptr failed, unread;
  std::thread worker([&, copy] {
    try {
      action(*copy);
    } catch (...) {
      failed = std::current_exception();
    }
    try {
      afterwards(*copy);
    } catch (...) {
      unread = std::current_exception();
    }
    std::lock_guard lock(talk.mutex);
    talk.ended = true;
    if (talk.waiting)
      QMetaObject::invokeMethod(talk.waiting, &QEventLoop::quit, Qt::QueuedConnection);
    talk.changed.notify_all();
  });
  QEventLoop ending;
  {
    std::unique_lock lock(talk.mutex);
    while (true) {
      // A plan that takes long shows the window busy, however seldom it reports.
      const bool planned = talk.changed.wait_until(
          lock, showBusyAt, [&] { return talk.ended || talk.wantsShowing || talk.question; });
      if (talk.question) {
        const std::function<int()> question = std::exchange(talk.question, nullptr);
        lock.unlock();
        const int answer = question();
        lock.lock();
        talk.answer = answer;
        talk.changed.notify_all();
        continue;
      }
      if (talk.ended) break;
      if (!planned) talk.wantsShowing = true;
      // The run is shown from here on, its status as it stands.
      talk.shown = true;
      talk.changed.notify_all();
      talk.waiting = &ending;
      const std::string status = talk.status;
      const bool statusSet = talk.statusSet;
      lock.unlock();
      if (statusSet)
        project_.setStatus(status);
      else
        showRunning();
      ending.exec();
      lock.lock();
      break;
    }
    began_ = began_ || (inAction_ && talk.statusSet);
    talk.waiting = nullptr;
  }
  worker.join();
  if (ask) platform::SetMessageBoxHandler(ask);

  // The run's project takes the place of the window's, but for what the window holds.
  copy->onProgress = nullptr;
  copy->onStatusChanged = nullptr;
  copy->previewLines = std::move(project_.previewLines);
  copy->onProgress = std::move(project_.onProgress);
  copy->onStatusChanged = std::move(project_.onStatusChanged);
  project_ = std::move(*copy);
  if (began_)
    project_.setStatus(project_.statusText);  // the run's last status, which may not have come yet
  else
    controls_.status->setText(toQt(project_.statusText));
  // However quickly the run went, the bar ends where the run's last count left it.
  if (running_ && talk.done > 0) {
    controls_.progress->setMaximum(talk.total);
    controls_.progress->setValue(talk.done);
  }
  for (const std::exception_ptr& error : {failed, unread})
    if (error) guarded([&] { std::rethrow_exception(error); });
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
  *stopAsked_ = false;
  QProgressBar* progress = controls_.progress;
  lock_ = std::make_unique<RunLock>(page_->window(),
                                    std::initializer_list<QWidget*>{controls_.stop, progress});
  progress->setRange(0, std::max(1, project_.tracks.count()));
  progress->setValue(0);
  controls_.ready->hide();
  progress->show();
  controls_.stop->show();
  controls_.stop->setFocus();
}

bool RunController::showProgress(int done, int total) {
  if (!running_) {
    // Listing the folder again after a run that never began (No at the question) has
    // nothing to show.
    if (done > 0) return true;
    // Planning calls with nothing done yet; only a long one shows the window busy, so
    // that an ordinary folder goes straight to the question.
    if (!sincePlanning_.isValid()) sincePlanning_.start();
    if (sincePlanning_.elapsed() < planningShownAfter) return true;
    showRunning();
  }
  controls_.progress->setMaximum(total);
  controls_.progress->setValue(done);
  return !*stopAsked_;
}

void RunController::endRun() {
  project_.onProgress = nullptr;
  lock_.reset();
  controls_.progress->hide();
  controls_.stop->hide();
  controls_.ready->show();
  if (running_) controls_.makeRelease->setFocus();
  running_ = inAction_ = began_ = false;
  *stopAsked_ = false;
  sincePlanning_.invalidate();
}

}  // namespace quaverly
