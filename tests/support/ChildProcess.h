#pragma once
// Work that a test runs in a child process of its own, to kill it there at a chosen
// moment as a crash or a kill -9 would, or to let it run beside the test.
//
// The work is a function registered by name (QUAVERLY_CHILD_WORK), given text arguments
// and a descriptor to write a byte to at each moment the test may wait for. On POSIX
// the child is a fork of the test that calls it; on Windows the test program is started
// again through CreateProcess with the work's name and its arguments (main hands it to
// RunChildWorkIfAsked), so the work rebuilds from its arguments whatever it needs, and
// the kill is TerminateProcess.
#include <optional>
#include <string>
#include <vector>

namespace quaverly::test {

using ChildArgs = std::vector<std::string>;
using ChildWork = void (*)(const ChildArgs& args, int notify);

struct ChildWorkName {
  ChildWorkName(const char* name, ChildWork work);
};

// Defines a work that ChildProcess can run by its name.
#define QUAVERLY_CHILD_WORK(name)                                             \
  static void name(const ::quaverly::test::ChildArgs& args, int notify);      \
  static const ::quaverly::test::ChildWorkName name##Registered(#name, name); \
  static void name([[maybe_unused]] const ::quaverly::test::ChildArgs& args,  \
                   [[maybe_unused]] int notify)

// Writes one byte to `notify`: a moment the test may wait for has come.
void Notify(int notify);
// Holds the child where it is until it is killed.
[[noreturn]] void HoldUntilKilled();

class ChildProcess {
public:
  ChildProcess(const std::string& work, const ChildArgs& args);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits until the child has written `count` bytes in all; false if it ended first.
  bool waitForNotes(int count);
  void kill();
  // Waits for the child's end: its exit code, or nullopt when it was killed.
  std::optional<int> wait();

private:
  struct Native;
  Native* native_;
  int notes_ = 0;
  bool killed_ = false;
};

// Runs `work` in a child and kills it once it has written `after` bytes (or has ended).
void KillMidway(const std::string& work, const ChildArgs& args, int after);
// Runs `work` in a child and kills it `microseconds` after its first byte (or when it
// has ended, if that comes first).
void KillAfterTime(const std::string& work, const ChildArgs& args, int microseconds);

// For main: when this program was started as a child, runs the work it names and gives
// back the exit code; nullopt when it was started to run the tests.
std::optional<int> RunChildWorkIfAsked(int argc, char** argv);

}  // namespace quaverly::test
