#pragma once
#include <string>

#include "naming/FileNaming.h"  // namesPatternPresets, the patterns offered for fillFromNames

namespace quaverly {

struct ReleaseProject;

// Rows whose file carries a tag take its track number (two digits, as Prepare writes
// them), artist, title and, from the album, remix: each value from the ID3v2 tag, else
// from the ID3v1 tag; a value neither tag holds leaves its cell alone. Returns the
// number of rows changed.
int fillFromTags(ReleaseProject& project);

// Reads each row's old name by a pattern of %track%, %artist%, %title%, %remix% and
// literal text (".mp3" need not be written); a row whose name does not fit is
// unchanged. Returns the number of rows changed.
int fillFromNames(ReleaseProject& project, const std::string& pattern);

}  // namespace quaverly
