#pragma once
#include <memory>

namespace quaverly {

struct ReleaseProject;

// A copy of what the NFO renderer reads from the project (the template's name, the
// source folder, the NFO details and the track rows), for a rendering that must not
// see later edits: one on another thread, or one over another template.
std::shared_ptr<ReleaseProject> nfoInputs(const ReleaseProject& project);

}  // namespace quaverly
