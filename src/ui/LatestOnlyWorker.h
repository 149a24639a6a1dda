#pragma once
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace quaverly {

// Work off the window's thread: a job built from copies runs on one pool thread, and its
// result comes back to the window's thread through a queued call. One job runs at a
// time; a job given meanwhile waits for it and replaces any job already waiting, and
// only the result of the newest job given is delivered. A job's error is thrown on the
// window's thread, to the window's guard, in place of its delivery.
class LatestOnlyWorker : public QObject {
public:
  explicit LatestOnlyWorker(QObject* parent = nullptr);
  ~LatestOnlyWorker() override;  // waits for the job that is running; delivers nothing more

  // `job` runs on the worker's thread and may touch nothing but what it holds;
  // `deliver` is called on the window's thread with its result.
  template <class Job, class Deliver>
  void run(Job job, Deliver deliver) {
    submit([job = std::move(job), deliver = std::move(deliver)]() mutable -> Delivery {
      auto result = std::make_shared<decltype(job())>(job());
      return [deliver = std::move(deliver), result] { deliver(std::move(*result)); };
    });
  }
  // Neither the job that is running nor one waiting is delivered.
  void discard();
  // Whether the jobs given so far are discarded; a long job may ask, from its thread,
  // and stop early.
  bool discarded() const { return discarded_; }
  // A job is running or waiting.
  bool busy() const { return running_; }

private:
  using Delivery = std::function<void()>;
  using Work = std::function<Delivery()>;
  void submit(Work work);
  void launch(Work work);
  void finished(Delivery delivery);
  // Frees what a delivery holds on the worker's thread.
  void letGo(Delivery delivery);

  QThreadPool pool_;
  Work waiting_;
  bool running_ = false;
  std::atomic<bool> discarded_ = false;
};

}  // namespace quaverly
