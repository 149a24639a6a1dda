#pragma once
#include <string>
#include <string_view>

namespace quaverly {

struct ReleasePlan;
struct ReleaseProject;

// Writes the NFO file of the project into its source folder. Throws IoError.
void render(ReleaseProject& project);

// Exactly the bytes render() would write into the NFO file; writes nothing, not even
// the scratch copy of the template. Throws IoError as render does.
std::string renderText(const ReleaseProject& project);

// The same with the audio facts of `plan`, the plan of the run: a template that names
// a play time, size, bitrate, encoder or track count takes them from there. Without a
// plan, one is made only for a template that names them.
void render(ReleaseProject& project, const ReleasePlan& plan);
std::string renderText(const ReleaseProject& project, const ReleasePlan& plan);

// Whether the template's bytes name one of the values that come from the audio.
bool namesAudioFacts(std::string_view templateBytes);

}  // namespace quaverly
