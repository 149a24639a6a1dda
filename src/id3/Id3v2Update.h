#pragma once
// Keeps the ID3v2 tag at the head of an MP3 file in step with the values a release
// writes. A tag that fits its old space is written over it in place; one that grows
// goes, with the untouched audio, through a copy that replaces the file only when whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "id3/Id3v1Block.h"
#include "id3/Id3v2Tag.h"

namespace quaverly::platform {
class File;
}

namespace quaverly::id3v2 {

// One byte, as a planned file holds one.
enum class Route : std::uint8_t {
  none,     // the file has no ID3v2 tag and gets none
  inPlace,  // the new tag is written over the old one; the file keeps its size
  copy,     // the new tag and the audio go to a copy that is renamed over the file
  kept,     // the tag keeps its bytes (see keptBecause)
};

struct Update {
  Route route = Route::none;
  std::string keptBecause;  // for Route::kept: why, in a few words
  std::string oldTag;       // the tag the file begins with, as it is; empty for none
  std::string newTag;       // what takes its place
  std::string framesSet;    // the frames the update sets, "TIT2, TPE1, TRCK"; empty for none
};

// What writing `values` would do to the tag of the open file. With `addWhenMissing`
// a file without an ID3v2 tag gets a new version 2.3 tag through the copy. Throws IoError.
Update planUpdate(platform::File& file, const Values& values, bool addWhenMissing);
// The same into `update`, whose strings keep their room for the next file.
void planUpdate(platform::File& file, const Values& values, bool addWhenMissing, Update& update);

// The tag that writing `values` puts in place of `oldTag`, a whole tag; empty when it
// keeps its bytes.
std::string renderedOver(std::string_view oldTag, const Values& values);

// The route the same update would take (route and keptBecause only, no tags), from the
// first bytes of a file of `fileSize` bytes; nothing when `head` does not hold the
// whole tag, which then has to be read from the file.
std::optional<Update> planUpdate(std::string_view head, int64_t fileSize, const Values& values,
                                 bool addWhenMissing);

// The same, for the file at `path`, opened for reading only; nothing when it is missing.
std::optional<Update> planUpdate(const std::string& path, const Values& values,
                                 bool addWhenMissing);

// Carries out an update that planUpdate worked out on the same open file, which
// `path` names. `tail` goes to the end of the file in the same replacement (the copy
// path only). Throws IoError; a failed copy leaves the file as it was.
void applyUpdate(platform::File& file, const std::string& path, const Update& update,
                 std::string_view tail = {});

// Gives a file without any tag the ID3v1 block `block` at its end and, with
// `withId3v2`, a new ID3v2.3 tag holding `values` at its head. Throws IoError, also
// when the file has a tag by now; after a failure the file is as it was.
void addTags(const std::string& path, const id3v1::Block& block, const Values& values,
             bool withId3v2);

// Puts `oldTag` (empty: none) back in place of the ID3v2 tag that the file begins with
// now, and cuts `tailBytes` bytes from its end, as undoing a release does. Throws IoError.
void restoreTag(const std::string& path, std::string_view oldTag, int64_t tailBytes = 0);

// The bytes of the ID3v2 tag the file begins with, as far as the file holds them; empty
// when it has none or is missing. Throws IoError.
std::string readHeadTag(const std::string& path);
std::string readHeadTag(platform::File& file);

// The values of the file's ID3v2 tag for display; nothing when it has no tag of version
// 2.3 or 2.4 (or is missing). Throws IoError.
std::optional<Values> readValues(const std::string& path);

}  // namespace quaverly::id3v2
