#pragma once
#include <string>

namespace quaverly {

// What the last Make Release (or the finishing of a recorded one) changed, counted by
// the run as it went: also a run that stopped or failed half way.
struct RunCounts {
  int renamed = 0, tagsWritten = 0;
  bool nfoWritten = false, playlistWritten = false;
};

// "12 renamed, 10 tags written, NFO and playlist written"; "Nothing was changed." for a
// run that changed nothing.
std::string describeRun(const RunCounts& counts);

}  // namespace quaverly
