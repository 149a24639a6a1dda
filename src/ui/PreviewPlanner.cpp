#include "ui/PreviewPlanner.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

#include "project/ReleaseProject.h"
#include "ui/EventGuard.h"

namespace quaverly {

namespace {

// How often the window looks whether the plan is done: well inside the 100 ms within
// which a person sees a window as painting along.
constexpr int pollInterval = 20;

}  // namespace

PreviewPlanner::PreviewPlanner(const ReleaseProject& project, Delivery deliver, QObject* parent)
    : QObject(parent), project_(project), deliver_(std::move(deliver)) {
  poll_ = new QTimer(this);
  poll_->setObjectName("previewPlanning");
  poll_->setInterval(pollInterval);
  connect(poll_, &QTimer::timeout, this, [this] { guarded([&] { poll(); }); });
}

PreviewPlanner::~PreviewPlanner() {
  if (running_.valid()) running_.wait();
}

void PreviewPlanner::start() {
  discarded_ = false;
  if (running_.valid()) {
    again_ = true;
    return;
  }
  launch();
}

void PreviewPlanner::discard() {
  discarded_ = true;
  again_ = false;
  if (dropped_) *dropped_ = true;  // a plan that runs stops at its next row
}

void PreviewPlanner::launch() {
  again_ = false;
  // The copy is the project at this moment; the window may change the original at once.
  auto copy = std::make_shared<ReleaseProject>(project_);
  auto dropped = std::make_shared<std::atomic<bool>>(false);
  dropped_ = dropped;
  copy->onStatusChanged = nullptr;
  copy->onProgress = [dropped](int, int) { return !*dropped; };
  running_ = std::async(std::launch::async, [copy, dropped]() mutable {
    Result result;
    result.plan = previewRelease(*copy);
    result.lines = std::move(copy->previewLines);
    // The copy, and a plan discarded meanwhile, are let go on this thread: over a long
    // table that takes the window's thread a tenth of a second.
    copy.reset();
    if (*dropped) return Result();
    return result;
  });
  poll_->start();
}

void PreviewPlanner::poll() {
  if (!running_.valid() ||
      running_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    return;
  poll_->stop();
  std::future<Result> done = std::move(running_);
  if (again_) {
    launch();  // the fields changed while it planned
    return;
  }
  if (discarded_) return;
  Result result = done.get();  // an error of the planning is thrown here, on this thread
  deliver_(result.plan, std::move(result.lines));
}

void PreviewPlanner::wait() {
  while (running_.valid()) {
    running_.wait_for(std::chrono::milliseconds(pollInterval));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    poll();
  }
}

}  // namespace quaverly
