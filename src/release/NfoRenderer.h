#pragma once
#include <string>

namespace quaverly {

struct ReleaseProject;

// Writes the NFO file of the project into its source folder. Throws IoError.
void render(ReleaseProject& project);

// Exactly the bytes render() would write into the NFO file; writes nothing, not even
// the scratch copy of the template. With `lines`, gives there the number of the last
// line that render() reports ("Writing NFO. Line N"). Throws IoError as render does.
std::string renderText(const ReleaseProject& project, int* lines = nullptr);

// The scratch copy "tmp" of the template beside the settings, which render() makes; a
// failure to make it is not looked at.
void keepScratchCopy(const ReleaseProject& project);

}  // namespace quaverly
