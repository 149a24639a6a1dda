#pragma once

namespace quaverly {

struct ReleaseProject;

void render(ReleaseProject& project);  // throws IoError

}  // namespace quaverly
