#pragma once

namespace quaverly {

struct ReleaseProject;

void makeRelease(ReleaseProject& project);  // asks through platform::MessageBoxA; throws IoError

}  // namespace quaverly
