// The one way off the window's thread: jobs given while one runs wait, the newest
// replaces the others, and only its result reaches the window's thread.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/IoError.h"
#include "support/FakeDesktop.h"
#include "ui/LatestOnlyWorker.h"

namespace quaverly::test {
namespace {

class LatestOnlyWorkerTest : public ::testing::Test, protected FakeDesktop {
protected:
  // A test that fails before it opens the gate leaves no job waiting for it.
  void TearDown() override { openGate(); }

  // Job `n` notes that it ran and gives n; job 1 waits for the gate first, so that the
  // others are given while it runs.
  void give(int n) {
    worker.run(
        [this, n, gate = n == 1 ? released : std::shared_future<void>()] {
          if (gate.valid()) gate.wait();
          const std::lock_guard<std::mutex> lock(ranMutex);
          ran.push_back(n);
          return n;
        },
        [this](int result) {
          EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
          delivered.push_back(result);
        });
  }
  void openGate() {
    if (!gateOpen.exchange(true)) release.set_value();
  }
  void waitIdle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.busy(); }, 5000));
  }

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> gateOpen = false;
  std::mutex ranMutex;
  std::vector<int> ran, delivered;
  LatestOnlyWorker worker;  // goes first, once its job is done
};

TEST_F(LatestOnlyWorkerTest, JobsGivenWhileOneRunsLeaveOnlyTheNewestToRunAfterItAndBeDelivered) {
  give(1);
  give(2);
  give(3);
  EXPECT_TRUE(worker.busy());
  openGate();
  waitIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(delivered, std::vector<int>{3});

  give(4);  // an idle worker runs a job at once
  waitIdle();
  EXPECT_EQ(delivered, (std::vector<int>{3, 4}));
}

TEST_F(LatestOnlyWorkerTest, DiscardDeliversNeitherTheRunningNorTheWaitingJobButALaterOne) {
  give(1);
  give(2);
  worker.discard();
  openGate();
  waitIdle();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_TRUE(delivered.empty());

  give(1);  // its gate is open now
  waitIdle();
  EXPECT_EQ(delivered, std::vector<int>{1});
}

TEST_F(LatestOnlyWorkerTest, AJobsErrorIsShownOnTheWindowsThreadInPlaceOfItsResult) {
  worker.run([]() -> int { throw IoError(2, "Cannot open song.mp3"); },
             [this](int result) { delivered.push_back(result); });
  waitIdle();
  EXPECT_TRUE(delivered.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Cannot open song.mp3"), std::string::npos);
}

TEST_F(LatestOnlyWorkerTest, AWorkerThatGoesWaitsForItsJobAndDeliversNothing) {
  auto gone = std::make_unique<LatestOnlyWorker>();
  bool deliveredAfter = false;
  std::promise<void> started;
  gone->run(
      [&started, gate = released] {
        started.set_value();
        gate.wait();
        return 0;
      },
      [&](int) { deliveredAfter = true; });
  started.get_future().wait();
  std::thread opener([this] { openGate(); });
  gone.reset();  // returns once the job is done
  opener.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(deliveredAfter);
}

}  // namespace
}  // namespace quaverly::test
