#pragma once
#include <vector>

#include "release/ReleasePlan.h"

namespace quaverly {

struct ReleaseProject;

// What Make Release would do now, computed from the project and the disk alone;
// preview(), checkNames() and makeRelease() all read it, so they cannot disagree.
// Reads the folder once and each file at most once; writes nothing. Over a long table
// it calls project.onProgress(0, count) now and then, so that a window can handle its
// events; false ends the planning with `stopped` set.
// With `forRun` the plan also keeps each file it will write open, and renders the NFO.
ReleasePlan planRelease(const ReleaseProject& project, bool forRun = false);
// The same plan without the audio facts, which only the NFO and the summaries show:
// what the audio costs the plan is measured against it.
ReleasePlan planReleaseWithoutAudio(const ReleaseProject& project);

// Plans, and fills previewLines from the plan (old name, " -> ", new name); the window
// paints the findings of the plan it returns, so one press plans once.
ReleasePlan previewRelease(ReleaseProject& project);
// Fills previewLines as previewRelease does.
void preview(ReleaseProject& project);

// The findings of planRelease(project): what would go wrong if Make Release ran now,
// ordered by row (0 first) and then by kind.
std::vector<NamingFinding> checkNames(const ReleaseProject& project);

}  // namespace quaverly
