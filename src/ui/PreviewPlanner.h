#pragma once
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <future>
#include <string>
#include <vector>

#include "release/ReleasePlan.h"

class QTimer;

namespace quaverly {

struct ReleaseProject;

// Plans the preview on a thread of its own, over a copy of the project taken when
// asked, so that the window paints and answers while a folder of many thousand files
// is looked at (planning reads every file). One plan runs at a time; asking again
// meanwhile plans once more after it, from the project as it is then, and only that
// latest plan is delivered.
class PreviewPlanner : public QObject {
public:
  using Delivery = std::function<void(const ReleasePlan& plan, std::vector<std::string>&& lines)>;
  PreviewPlanner(const ReleaseProject& project, Delivery deliver, QObject* parent);
  ~PreviewPlanner() override;  // waits for a plan that is running

  void start();
  // A plan that is running is not delivered (the rows it looked at are gone).
  void discard();
  // Returns once the latest plan asked for is delivered, painting the window meanwhile
  // but taking no input, as a button's action that runs to its end would.
  void wait();
  bool busy() const { return running_.valid(); }

private:
  struct Result {
    ReleasePlan plan;
    std::vector<std::string> lines;
  };
  void launch();
  void poll();

  const ReleaseProject& project_;
  Delivery deliver_;
  QTimer* poll_;
  std::future<Result> running_;
  std::shared_ptr<std::atomic<bool>> dropped_;  // set to stop the running plan
  bool again_ = false, discarded_ = false;
};

}  // namespace quaverly
