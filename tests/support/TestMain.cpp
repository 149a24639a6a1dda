// The engine tests' main: runs the tests, or, in a child that a test started, its work.
#include <gtest/gtest.h>

#include "support/ChildProcess.h"

int main(int argc, char** argv) {
  if (const auto code = quaverly::test::RunChildWorkIfAsked(argc, argv)) return *code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
