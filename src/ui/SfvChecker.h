#pragma once
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "release/SfvFile.h"

namespace quaverly {

// Checks a folder's SFV file on a thread of its own, so that the window never waits for
// the CRC of a release: a job built from copies of the folder and the name runs on a
// pool thread, and only the result of the latest check asked for is delivered, by a
// queued call on the window's thread. Asking again cancels the check that runs.
class SfvChecker : public QObject {
public:
  using Delivery = std::function<void(const SfvCheck& check)>;
  SfvChecker(Delivery deliver, QObject* parent);
  ~SfvChecker() override;  // cancels a check that runs and waits for it

  // Checks `preferred` in `folder` (with its separator), or the first ".sfv" file there;
  // delivers a check with an empty sfvName when there is none.
  void check(const std::string& folder, const std::string& preferred);
  void cancel();

private:
  Delivery deliver_;
  QThreadPool pool_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  unsigned generation_ = 0;
};

}  // namespace quaverly
