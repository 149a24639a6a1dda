#pragma once
#include <string>

namespace quaverly {

struct ReleaseProject;

// Rows whose file carries a tag (ID3v2 first, else ID3v1) take its track number
// (two digits, as Prepare writes them), artist and title; other rows are unchanged.
// Returns the number of rows changed.
int fillFromTags(ReleaseProject& project);

// Reads each row's old name by a pattern of %track%, %artist%, %title%, %remix% and
// literal text (".mp3" need not be written); a row whose name does not fit is
// unchanged. Returns the number of rows changed.
int fillFromNames(ReleaseProject& project, const std::string& pattern);

// The patterns offered for fillFromNames, the first being the one used until another
// is chosen.
extern const char* const namesPatternPresets[3];

}  // namespace quaverly
