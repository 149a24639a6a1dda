#pragma once
#include <array>
#include <string>

#include "naming/NamingOptions.h"
#include "naming/TrackTable.h"

namespace quaverly {

// The new file name of `row`: the pattern with %track%, %artist%, %title%, %remix% and
// %groupid% replaced in that order, each by one pass over the whole name (a cell that
// holds a later placeholder gets it replaced too), then the clean-ups that are switched
// on, in this order: " " to "_", "___" to "__", "()" dropped, "__" to "_" (two passes),
// lower case, "_.mp3" to ".mp3". The name is not checked: it may be empty, or hold a
// separator or a character no file name may hold; the findings before a run say so.
// The one place that turns a row into a name, for the preview, the run and the findings.
std::string newName(const NamingOptions& options, const TrackRow& row);
// The patterns offered for the new names, the first being the built-in one.
extern const std::array<const char*, 12> namePatternPresets;
// The patterns offered for reading the old names (fillFromNames), the first being the
// one used until another is chosen.
extern const char* const namesPatternPresets[3];

}  // namespace quaverly
