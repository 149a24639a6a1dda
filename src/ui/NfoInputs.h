#pragma once
#include <memory>
#include <string>

#include "naming/TrackTable.h"
#include "release/NfoDetails.h"

namespace quaverly {

struct ReleaseProject;

// A copy of what the NFO renderer reads from the project, for a rendering that must not
// see later edits: one on another thread, or one over another template.
struct NfoInputs {
  std::string templateName, sourceFolder;
  NfoDetails nfo;
  TrackTable tracks;
};
NfoInputs nfoInputs(const ReleaseProject& project);

// The project the renderer takes, made of the inputs alone. It is copied from a blank
// project made once, as making a project afresh reads the user's folders.
std::unique_ptr<ReleaseProject> renderedProject(NfoInputs inputs);

}  // namespace quaverly
