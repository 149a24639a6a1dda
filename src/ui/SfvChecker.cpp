/*
 * Each job carries its own cancel flag and generation number: the flag drops a result before it is
 * queued, the number one already queued when a later check() or cancel() comes.
 */
#include "ui/SfvChecker.h"

#include <QMetaObject>

#include "ui/EventGuard.h"

namespace quaverly {

SfvChecker::SfvChecker(Delivery deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
  // With one thread, a new check starts only after the cancelled one has returned.
  pool_.setMaxThreadCount(1);
}

SfvChecker::~SfvChecker() {
  cancel();
  pool_.waitForDone();
}

void SfvChecker::cancel() {
  if (cancelled_) cancelled_->store(true);
  // The job holds its own reference, so it can still read the flag.
  cancelled_.reset();
  ++generation_;
}

void SfvChecker::check(const std::string& folder, const std::string& preferred) {
  cancel();
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  pool_.start([this, folder, preferred, cancelled = cancelled_, generation = generation_] {
    SfvCheck result;
    const std::string name = sfvToCheck(folder, preferred);
    if (!name.empty()) result = checkSfv(folder, name, cancelled.get());
    if (cancelled->load()) return;
    // The checker outlives every job it started (its destructor waits for them).
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result), generation] {
          if (generation == generation_) guarded([&] { deliver_(result); });
        },
        Qt::QueuedConnection);
  });
}

}  // namespace quaverly
