/*
 * Gives the program's path: an override when one is set, else what the system reports. A mutex
 * guards the override.
 */
#include <mutex>

#include "platform/Platform.h"
#include "platform/RunningProgram.h"

namespace quaverly::platform {

namespace {

std::mutex programPathMutex;
std::string programPathOverride;

}  // namespace

std::string ProgramPath() {
  {
    std::lock_guard lock(programPathMutex);
    if (!programPathOverride.empty()) return programPathOverride;
  }
  // Reached only with an empty override, and after the lock is released.
  return RunningProgramPath();
}

void SetProgramPathForTesting(const std::string& path) {
  std::lock_guard lock(programPathMutex);
  programPathOverride = path;
}

}  // namespace quaverly::platform
