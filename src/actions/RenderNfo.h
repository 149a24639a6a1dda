#pragma once
#include <string>

#include "release/NfoRenderer.h"

namespace quaverly {

struct ReleasePlan;
struct ReleaseProject;

// Writes the NFO file of the project into its source folder. Throws IoError.
void render(ReleaseProject& project);

// Exactly the bytes render() would write into the NFO file; writes nothing, not even
// the scratch copy of the template. With `lines`, gives there the number of the last
// line that render() reports ("Writing NFO. Line N"). Throws IoError as render does.
std::string renderText(const ReleaseProject& project, int* lines = nullptr);

// The same with the audio facts of `plan`: a template that names a play time, size,
// bitrate, encoder or track count takes them from there. Without a plan, render and
// renderText make one for such a template only.
std::string renderText(const ReleaseProject& project, const ReleasePlan& plan,
                       int* lines = nullptr);

// The NFO as renderText gives it, with every value the template cut, by line.
NfoRendering renderWithCuts(const ReleaseProject& project);  // throws IoError

// The scratch copy "tmp" of the template beside the settings, which render() makes; a
// failure to make it is not looked at.
void keepScratchCopy(const ReleaseProject& project);

}  // namespace quaverly
