#include "release/NameSlots.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quaverly {
namespace {

using platform::EntryKind;
using platform::FolderEntry;

// The listing's names are found with their kinds, the first of two equal names wins,
// and added names get fresh slots that stay where they are while thousands more come,
// also when the listing itself is gone.
TEST(NameSlotsTest, ListedAndAddedNamesKeepTheirSlots) {
  std::vector<FolderEntry> listing = {{"a.mp3", EntryKind::file, 1},
                                      {"cover", EntryKind::folder, 2},
                                      {"a.mp3", EntryKind::link, 3}};
  NameSlots names(listing, 0, {}, 5000);
  listing.clear();
  listing.shrink_to_fit();

  ASSERT_NE(names.find("a.mp3"), nullptr);
  EXPECT_EQ(names.find("a.mp3")->kind, EntryKind::file);
  EXPECT_TRUE(names.find("a.mp3")->listed);
  EXPECT_EQ(names.find("cover")->kind, EntryKind::folder);
  EXPECT_EQ(names.find("b.mp3"), nullptr);
  EXPECT_EQ(names.count("cover"), 1u);
  EXPECT_EQ(names.count("cove"), 0u);

  names.find("a.mp3")->owner = 7;
  NameSlots::Slot* first = names.find("a.mp3");
  EXPECT_EQ(&names.add("a.mp3"), first);  // a name that is there is not added again

  std::vector<std::string> added;
  for (int i = 0; i < 5000; ++i) added.push_back("new " + std::to_string(i) + ".mp3");
  NameSlots::Slot& one = names.add(added[0]);
  EXPECT_FALSE(one.listed);
  EXPECT_EQ(one.owner, 0);
  one.claim = 3;
  for (size_t i = 1; i < added.size(); ++i) names.add(added[i]).claim = static_cast<int>(i) + 3;
  NameSlots moved = std::move(names);
  EXPECT_EQ(moved.find(added[0]), &one);
  EXPECT_EQ(moved.find("new 4999.mp3")->claim, 5002);
  EXPECT_EQ(moved.find("a.mp3"), first);
  EXPECT_EQ(first->owner, 7);
  EXPECT_EQ(moved.find("new 5000.mp3"), nullptr);
}

// The first row that names a listed file owns it; the names no row owns are the
// table's own, so the listing may go.
TEST(NameSlotsTest, TheFirstRowThatNamesAListedFileOwnsIt) {
  auto listing = std::make_unique<std::vector<FolderEntry>>(
      std::vector<FolderEntry>{{"a.mp3", EntryKind::file, 1},
                               {"b.mp3", EntryKind::file, 2},
                               {".tmp-c", EntryKind::link, 3}});
  const std::vector<std::string> rows = {"b.mp3", "x.mp3", "b.mp3", "a.mp3"};
  NameSlots names(
      *listing, static_cast<int>(rows.size()),
      [&rows](int row) -> const std::string& { return rows[static_cast<size_t>(row - 1)]; }, 0);
  listing.reset();
  EXPECT_EQ(names.find("a.mp3")->owner, 4);
  EXPECT_EQ(names.find("b.mp3")->owner, 1);
  ASSERT_NE(names.find(".tmp-c"), nullptr);
  EXPECT_EQ(names.find(".tmp-c")->owner, 0);
  EXPECT_EQ(names.find(".tmp-c")->kind, EntryKind::link);
  EXPECT_EQ(names.find("x.mp3"), nullptr);
  EXPECT_EQ(names.namesStartingWith(".tmp-"), std::vector<std::string>{".tmp-c"});
}

TEST(NameSlotsTest, NamesCompareAsTheFileSystemComparesThem) {
  NameSlots names({{"Track.mp3", EntryKind::file, 1}}, 0, {}, 1);
#ifdef _WIN32
  EXPECT_NE(names.find("TRACK.MP3"), nullptr);
#else
  EXPECT_EQ(names.find("TRACK.MP3"), nullptr);
  EXPECT_FALSE(names.add("TRACK.MP3").listed);
#endif
  EXPECT_NE(names.find("Track.mp3"), nullptr);
}

TEST(NameSlotsTest, NamesWithAPrefixAreListedAndAddedOnes) {
  NameSlots names({{".tmp-1", EntryKind::file, 1}, {"a.mp3", EntryKind::file, 2}}, 0, {}, 2);
  const std::string added = ".tmp-2";
  names.add(added);
  names.add("b.mp3");
  std::vector<std::string> found = names.namesStartingWith(".tmp-");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{".tmp-1", ".tmp-2"}));
  EXPECT_TRUE(names.namesStartingWith(".none").empty());
}

}  // namespace
}  // namespace quaverly
