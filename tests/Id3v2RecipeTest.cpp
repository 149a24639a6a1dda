#include "id3/Id3v2Recipe.h"

#include <string>

#include <gtest/gtest.h>

#include "id3/Id3v2Tag.h"
#include "support/Id3v2Bytes.h"

namespace quaverly::id3v2 {
namespace {

using namespace test;

std::string picture(size_t bytes) {
  std::string body("\0image/jpeg\0\x03\0", 14);
  return body.append(bytes, '\x5A');
}

// Old tags with a large kept frame after the text frames, and the new values that make
// that frame move towards the start, towards the end, or stay.
struct Case {
  const char* what;
  std::string oldTag;
  Values values;
};

std::vector<Case> cases() {
  const std::string pictureFrame = id3v2Frame(3, "APIC", picture(20000));
  return {
      {"longer texts push the picture on",
       id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "T")) + pictureFrame, 4096),
       {"A Much Longer Title", "An Artist", "", "01", "1998", ""}},
      {"shorter texts pull the picture back",
       id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, std::string(300, 't'))) + pictureFrame, 64),
       {"T", "", "", "", "", ""}},
      {"a tag of version 2.4",
       id3v2Tag(4,
                id3v2Frame(4, "TIT2", textBody(3, "Old")) + id3v2Frame(4, "APIC", picture(20000)),
                512),
       {"New Title", "", "", "", "", ""}},
  };
}

TEST(Id3v2Recipe, TheOldTagComesBackFromTheNewOneAndTheRecipeHoldsLittleOfIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string newTag = Tag::parse(c.oldTag).render(c.values, c.oldTag.size());
    const std::string recipe = recipeFor(c.oldTag, newTag);
    EXPECT_LT(recipe.size(), 2000u);  // the picture is taken from the new tag
    EXPECT_EQ(rebuildFromRecipe(recipe, newTag), c.oldTag);
  }
  // Any bytes at all, and a recipe that asks for more than there is.
  EXPECT_EQ(rebuildFromRecipe(recipeFor("not a tag", "x"), "x"), "not a tag");
  EXPECT_EQ(rebuildFromRecipe(std::string("n\x10\0\0\0\0\0\0\0", 9), "short"), std::nullopt);
  EXPECT_EQ(rebuildFromRecipe("garbage", "x"), std::nullopt);
}

// A kill can end a write in place at any page boundary; written in the order the
// recipe asks for, every such cut leaves the old tag rebuildable.
TEST(Id3v2Recipe, AWriteInPlaceCutAtAnyPageLeavesTheOldTagRebuildable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string newTag = Tag::parse(c.oldTag).render(c.values, c.oldTag.size());
    ASSERT_EQ(newTag.size(), c.oldTag.size());
    const std::string recipe = recipeFor(c.oldTag, newTag);
    const WriteOrder order = inPlaceWriteOrder(recipe, c.oldTag.size());
    ASSERT_NE(order, WriteOrder::neither);
    for (size_t cut = kPageSize; cut < newTag.size(); cut += kPageSize) {
      const std::string head = order == WriteOrder::forward
                                   ? newTag.substr(0, cut) + c.oldTag.substr(cut)
                                   : c.oldTag.substr(0, cut) + newTag.substr(cut);
      const auto isOld = [&](std::string_view candidate, size_t) { return candidate == c.oldTag; };
      EXPECT_EQ(rebuildFromCutWrite(recipe, head, order, isOld), c.oldTag) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace quaverly::id3v2
