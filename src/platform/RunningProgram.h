#pragma once
// What each platform side gives ProgramPath: the running program as the system names it.

#include <string>

namespace quaverly::platform {

// The full path of the running program, as the system gives it; empty when it cannot.
std::string RunningProgramPath();

}  // namespace quaverly::platform
