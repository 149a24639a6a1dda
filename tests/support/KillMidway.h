#pragma once
// Kills work in the middle, as a crash or a kill -9 would.

#include <gtest/gtest.h>
#include "support/Portable.h"

#include <functional>

namespace quaverly::test {

// Runs `work` in a child process and kills it with SIGKILL once it has written
// `signalAfter` bytes to the pipe it is given (or has ended).
inline void killMidway(const std::function<void(int notify)>& work, int signalAfter) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    work(pipeEnds[1]);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  char byte;
  for (int got = 0; got < signalAfter && ::read(pipeEnds[0], &byte, 1) == 1;) ++got;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeEnds[0]);
}

}  // namespace quaverly::test
