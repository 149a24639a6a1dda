#pragma once
#include <string>

namespace quaverly {

// One left-to-right pass: matches never overlap and inserted text is never searched.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
void PadRight(std::string& text, const std::string& fill, int width);
void PadCentre(std::string& text, const std::string& fill, int width);
std::string AddTrailingBackslash(const std::string& path);
std::string RemoveTrailingBackslash(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CopyFileOver(const std::string& source, const std::string& target, bool failIfExists);
std::string ProgramDirectory();  // up to and including the last separator of ProgramPath()

}  // namespace quaverly
