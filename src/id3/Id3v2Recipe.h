#pragma once
// How to rebuild an ID3v2 tag from the tag that replaced it. A release rewrites a few
// text frames and keeps every other frame byte for byte (a picture among them), so the
// old tag is mostly in the new one: the recipe takes those frames from the new tag and
// holds only the rest (the header, the frames the release replaced, the padding).
#include <optional>
#include <string>
#include <string_view>

namespace quaverly::id3v2 {

// The recipe that gives `oldTag` back from `newTag`; any bytes at all, also no tag.
std::string recipeFor(std::string_view oldTag, std::string_view newTag);

// The tag the recipe gives from `newTag`; nothing when the recipe asks for bytes that
// `newTag` does not have or is not a recipe. The caller checks the result against what
// it knows of the old tag.
std::optional<std::string> rebuildFromRecipe(std::string_view recipe, std::string_view newTag);

}  // namespace quaverly::id3v2
