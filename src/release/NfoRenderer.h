#pragma once
#include <string>

namespace quaverly {

struct ReleaseProject;

// Writes the NFO file of the project into its source folder. Throws IoError.
void render(ReleaseProject& project);

// Exactly the bytes render() would write into the NFO file; writes nothing, not even
// the scratch copy of the template. Throws IoError as render does.
std::string renderText(const ReleaseProject& project);

}  // namespace quaverly
