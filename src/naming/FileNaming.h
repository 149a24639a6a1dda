#pragma once
#include <array>
#include <string>

#include "naming/NamingOptions.h"
#include "naming/TrackTable.h"

namespace quaverly {

struct ReleaseProject;

std::string newName(const NamingOptions& options, const TrackRow& row);
// Fills previewLines from the release plan; defined with it (release/ReleasePlan.cpp).
void preview(ReleaseProject& project);
extern const std::array<const char*, 12> namePatternPresets;

}  // namespace quaverly
