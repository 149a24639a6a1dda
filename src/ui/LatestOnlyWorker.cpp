#include "ui/LatestOnlyWorker.h"

#include <exception>
#include <utility>

#include "ui/EventGuard.h"

namespace quaverly {

LatestOnlyWorker::LatestOnlyWorker(QObject* parent) : QObject(parent) {
  pool_.setMaxThreadCount(1);
}

LatestOnlyWorker::~LatestOnlyWorker() {
  waiting_ = nullptr;
  pool_.waitForDone();
}

void LatestOnlyWorker::submit(Work work) {
  discarded_ = false;
  if (running_) {
    waiting_ = std::move(work);
    return;
  }
  launch(std::move(work));
}

void LatestOnlyWorker::discard() {
  discarded_ = true;
  waiting_ = nullptr;
}

void LatestOnlyWorker::launch(Work work) {
  running_ = true;
  pool_.start([this, work = std::move(work)]() mutable {
    Delivery delivery;
    try {
      delivery = work();
    } catch (...) {
      delivery = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    // A result discarded meanwhile is let go here: a long one takes the window's thread
    // a tenth of a second to free.
    if (discarded_) delivery = nullptr;
    // The destructor waits for this thread before the worker goes, and a call queued to
    // a worker that has gone is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, delivery = std::move(delivery)]() mutable { finished(std::move(delivery)); },
        Qt::QueuedConnection);
  });
}

void LatestOnlyWorker::finished(Delivery delivery) {
  running_ = false;
  if (waiting_) {
    letGo(std::move(delivery));
    launch(std::exchange(waiting_, nullptr));  // what it worked from has changed since
    return;
  }
  if (!discarded_ && delivery) guarded(delivery);
  letGo(std::move(delivery));
}

void LatestOnlyWorker::letGo(Delivery delivery) {
  // A long result takes the window's thread a tenth of a second to free.
  if (delivery) pool_.start([delivery = std::move(delivery)]() mutable { delivery = nullptr; });
}

}  // namespace quaverly
