#include <gtest/gtest.h>
#include <QApplication>

#include "support/ChildProcess.h"

// The UI tests drive real widgets; the offscreen platform needs no display. A child
// that a test started runs its work without a window.
int main(int argc, char** argv) {
  if (const auto code = quaverly::test::RunChildWorkIfAsked(argc, argv)) return *code;
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
