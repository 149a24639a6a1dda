#pragma once
// How to rebuild an ID3v2 tag from the tag that replaced it. A release rewrites a few
// text frames and keeps every other frame byte for byte (a picture among them), so the
// old tag is mostly in the new one: the recipe takes those frames from the new tag and
// holds only the rest (the header, the frames the release replaced, the padding).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quaverly::platform {
class File;
}

namespace quaverly::id3v2 {

// The recipe that gives `oldTag` back from `newTag`; any bytes at all, also no tag.
std::string recipeFor(std::string_view oldTag, std::string_view newTag);

// The tag the recipe gives from `newTag`; nothing when the recipe asks for bytes that
// `newTag` does not have or is not a recipe. The caller checks the result against what
// it knows of the old tag.
std::optional<std::string> rebuildFromRecipe(std::string_view recipe, std::string_view newTag);

// How a new tag of the same length is written over the old one in place, so that a
// write that a kill cuts short at a page boundary (the system writes a file page by
// page, and a kill can end a write between two pages) still leaves what the recipe
// needs: the bytes that the old tag takes from the new one are written before any
// byte they take the place of.
enum class WriteOrder {
  forward,   // from the start: the frames the old tag takes move towards the start
  backward,  // from the end, a page at a time: they move towards the end
  neither,   // no order keeps the recipe whole: the tag goes through a copy
};
WriteOrder inPlaceWriteOrder(std::string_view recipe, size_t tagLength);

// Writes `tag` over the start of the open file in `order` (backward: a page at a time,
// from the end). Throws IoError.
void writeInPlace(platform::File& file, std::string_view tag, WriteOrder order);
// The order that undoes a write in `order` so that a cut leaves what the recipe needs.
WriteOrder reversed(WriteOrder order);

// The length of a page: a cut write ends at a multiple of it.
inline constexpr size_t kPageSize = 4096;

// The old tag from `head`, a write of the new tag in `order` that was cut short at some
// page boundary inside the tag; `isOld(candidate, cut)` tells the one candidate that is
// the old tag. Nothing when no boundary gives it.
std::optional<std::string> rebuildFromCutWrite(
    std::string_view recipe, std::string_view head, WriteOrder order,
    const std::function<bool(std::string_view, size_t)>& isOld);

}  // namespace quaverly::id3v2
