#include "naming/FileNaming.h"

#include <algorithm>
#include <string_view>

#include "core/TextUtil.h"
#include "core/Utf8Text.h"

namespace quaverly {

const std::array<const char*, 12> namePatternPresets = {
    "(%artist%)-%title%__%remix%_%groupid%.mp3",
    "(%artist%)-%title%_(%remix%)_%groupid%.mp3",
    "%artist%_-_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)-_%title%__%remix%_%groupid%.mp3",
    "(%artist%)-_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)_%title%__%remix%_%groupid%.mp3",
    "(%artist%)_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)-%title%_(%remix%)_[%groupid%].mp3",
    "(%artist%)-_%title%_(%remix%)_[%groupid%].mp3",
    "%track%_%artist%_-_%title%__%remix%_%groupid%.mp3",
    "%artist% - %title% (%remix%).mp3",
    "%artist% - %title% (%remix%) [%groupid%].mp3",
};

const char* const namesPatternPresets[3] = {"%track% - %artist% - %title%", "%artist% - %title%",
                                            "%track%. %title%"};

namespace {

// Two texts reused from name to name, so that building a name allocates nothing once
// they have grown to the longest name seen.
struct NameBuffers {
  std::string text, scratch;
};
thread_local NameBuffers buffers;

// The name of one row, left in buffers.text until the next call. Every step is one
// replace-all pass over the whole text, so text put in by a step is seen by the later
// ones: a cell holding a later placeholder gets it replaced too.
const std::string& buildName(const NamingOptions& options, const TrackRow& row) {
  std::string& text = buffers.text;
  const auto replace = [&text](std::string_view pattern, std::string_view replacement) {
    ReplaceAll(text, pattern, replacement, buffers.scratch);
  };
  text.assign(options.namePattern);
  replace("%track%", row.number);
  replace("%artist%", row.artist);
  replace("%title%", row.title);
  replace("%remix%", row.remix);
  replace("%groupid%", options.groupId);
  if (options.spaceToUnderscore) std::replace(text.begin(), text.end(), ' ', '_');
  if (options.tripleToDouble) replace("___", "__");
  if (options.dropEmptyParens) replace("()", "");
  if (options.doubleToSingle) {
    // One pass leaves runs behind ("____" gives "__"); the second catches most of them.
    replace("__", "_");
    replace("__", "_");
  }
  if (options.lowerCase) toLowerCase(text, buffers.scratch);
  if (options.tidyExtension) replace("_.mp3", ".mp3");
  return text;
}

}  // namespace

std::string newName(const NamingOptions& options, const TrackRow& row) {
  return buildName(options, row);
}

}  // namespace quaverly
