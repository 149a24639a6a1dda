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
// Fit a text to `width` display columns (see core/Utf8Text.h), left-aligned or centred.
void PadRight(std::string& text, const std::string& fill, int width);
void PadCentre(std::string& text, const std::string& fill, int width);
std::string AddTrailingBackslash(const std::string& path);
std::string RemoveTrailingBackslash(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CopyFileOver(const std::string& source, const std::string& target, bool failIfExists);
std::string ProgramDirectory();  // up to and including the last separator of ProgramPath()

}  // namespace quaverly
