#pragma once
#include <string>
#include <string_view>

namespace quaverly {

// One left-to-right pass: matches never overlap and inserted text is never searched.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
// The same pass; a longer result is built in `scratch`, which then holds the old text.
// A caller that replaces many times keeps one scratch text and allocates only while
// it grows.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                std::string& scratch);
// Fit a text to exactly `width` display columns (see core/Utf8Text.h). A wide character
// that would stand across the edge is left out and its column left blank. A width of 0
// or less, or a fill that takes no columns (empty, or combining marks alone), gives the
// empty text.
// Left-aligned: the text cut to the width, then, when it fitted whole, copies of `fill`
// up to the width, the last one cut between characters.
void PadRight(std::string& text, const std::string& fill, int width);
// Centred: the text between as many copies of `fill` on each side as make the whole
// wider than the width (one at least), then cut on the right to the width.
void PadCentre(std::string& text, const std::string& fill, int width);
std::string AddTrailingBackslash(const std::string& path);
std::string RemoveTrailingBackslash(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CopyFileOver(const std::string& source, const std::string& target, bool failIfExists);
std::string ProgramDirectory();  // up to and including the last separator of ProgramPath()

}  // namespace quaverly
