#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quaverly {

struct ReleasePlan;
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

// The same with the audio facts of `plan`: a template that names a play time, size,
// bitrate, encoder or track count takes them from there. Without a plan, render and
// renderText make one for such a template only.
std::string renderText(const ReleaseProject& project, const ReleasePlan& plan,
                       int* lines = nullptr);

// Whether the template's bytes name one of the values that come from the audio.
bool namesAudioFacts(std::string_view templateBytes);

// A value that the template's width cut short.
struct NfoCut {
  int line;                 // 1-based line of the NFO text
  std::string placeholder;  // "%TRACKNAME%", "%RELNOTES%", …
  int characters;           // characters the template's width cut off
};
// The NFO as renderText gives it, with every value the template cut, by line.
struct NfoRendering {
  std::string text;
  std::vector<NfoCut> cuts;
};
NfoRendering renderWithCuts(const ReleaseProject& project);  // throws IoError

}  // namespace quaverly
