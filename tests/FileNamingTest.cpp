#include "naming/FileNaming.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "actions/PlanRelease.h"
#include "core/TextUtil.h"
#include "project/ReleaseProject.h"

namespace quaverly {
namespace {

TrackRow trackRow(std::string number, std::string artist, std::string title,
                  std::string remix = "") {
  return {"old.mp3", std::move(number), std::move(artist), std::move(title), std::move(remix)};
}

NamingOptions only(bool c0, bool c1, bool c2, bool c3, bool c4, bool c5) {
  NamingOptions options;
  options.spaceToUnderscore = c0;
  options.tripleToDouble = c1;
  options.dropEmptyParens = c2;
  options.doubleToSingle = c3;
  options.lowerCase = c4;
  options.tidyExtension = c5;
  return options;
}

TEST(FileNaming, PresetsInOrderWithTheBuiltInPatternTenth) {
  EXPECT_STREQ(namePatternPresets[0], "(%artist%)-%title%__%remix%_%groupid%.mp3");
  EXPECT_STREQ(namePatternPresets[1], "(%artist%)-%title%_(%remix%)_%groupid%.mp3");
  EXPECT_STREQ(namePatternPresets[7], "(%artist%)-%title%_(%remix%)_[%groupid%].mp3");
  EXPECT_STREQ(namePatternPresets[10], "%artist% - %title% (%remix%).mp3");
  EXPECT_STREQ(namePatternPresets[11], "%artist% - %title% (%remix%) [%groupid%].mp3");
  EXPECT_EQ(NamingOptions().namePattern, namePatternPresets[9]);
}

TEST(FileNaming, WorkedExamplesAndEdgeCases) {
  struct Case {
    std::string pattern, groupId;
    NamingOptions switches;
    TrackRow row;
    std::string expected;
  };
  const NamingOptions builtIn;
  const std::string preset10 = namePatternPresets[9];
  const Case cases[] = {
      {preset10, "kv98", builtIn, trackRow("01", "Some Artist", "Song"),
       "01_some_artist_-_song__kv98.mp3"},
      {preset10, "kv98", builtIn, trackRow("01", "Some Artist", "Song", "Club Mix"),
       "01_some_artist_-_song__club_mix_kv98.mp3"},
      {preset10, "", builtIn, trackRow("01", "Some Artist", "Song"), "01_some_artist_-_song_.mp3"},
      {preset10, "", only(1, 1, 1, 1, 1, 1), trackRow("01", "Some Artist", "Song"),
       "01_some_artist_-_song.mp3"},
      {namePatternPresets[10], "kv98", builtIn, trackRow("03", "DJ Test", "Track"),
       "dj_test_-_track.mp3"},
      {namePatternPresets[1], "wrx", builtIn, trackRow("03", "Artist", "Title"),
       "(artist)-title__wrx.mp3"},
      // The last step removes only an underscore before the extension, not a blank.
      {namePatternPresets[10], "", only(0, 0, 1, 0, 0, 1), trackRow("03", "DJ Test", "Track"),
       "DJ Test - Track .mp3"},
      // A cell holding a later placeholder gets it replaced; an earlier one stays as typed.
      {"%artist%|%title%", "", builtIn, trackRow("01", "%title%", "Song"), "song|song"},
      {"%artist%|%title%", "", builtIn, trackRow("01", "A", "%artist%"), "a|%artist%"},
      {"%title%", "kv98", builtIn, trackRow("01", "A", "by %groupid% (%track%)"),
       "by_kv98_(%track%)"},
      // Placeholders match exactly: capitals and a half-open one stay.
      {"%TRACK%_%Artist%_%track", "", builtIn, trackRow("01", "A", "T"), "%track%_%artist%_%track"},
      {"%TRACK%", "", only(0, 0, 0, 0, 0, 0), trackRow("01", "A", "T"), "%TRACK%"},
      {"fixed.mp3", "kv98", builtIn, trackRow("07", "A", "T"), "fixed.mp3"},
      // Lower case: every letter that has a simple lower case; bytes that are not UTF-8
      // (here Latin-1 capitals) stay as they are.
      {"%artist%.MP3", "", builtIn,
       trackRow("01",
                "\xC3\x89"
                "COLE",
                "T"),
       "\xC3\xA9"
       "cole.mp3"},
      {"%artist%_%title%.mp3", "", builtIn,
       trackRow("01",
                "\xC5\x81\xC3\x93"
                "D\xC5\xB9",
                "\xD0\x9C\xD0\x98\xD0\xA0 \xE6\x97\xA5"),
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA_\xD0\xBC\xD0\xB8\xD1\x80_\xE6\x97\xA5.mp3"},
      {"%artist%.MP3", "", builtIn, trackRow("01", "\xC4RGER \xDC", "T"), "\xC4rger_\xDC.mp3"},
      // Steps run in order over the whole text, inserted text included: the blanks become
      // a run of three that step 4 shortens, and "(_)" is not "()".
      {"%artist%", "", builtIn, trackRow("01", "a   b ( ) ()", "T"), "a__b_(_)_"},
      {"x", "", builtIn, trackRow("01", "", ""), "x"},
      {"%artist%", "", builtIn, trackRow("01", "", ""), ""},
      {"%artist%", "", builtIn, trackRow("01", "a/b:c?.", ""), "a/b:c?."},
  };
  for (const Case& c : cases) {
    NamingOptions options = c.switches;
    options.namePattern = c.pattern;
    options.groupId = c.groupId;
    EXPECT_EQ(newName(options, c.row), c.expected) << c.pattern << " / " << c.row.artist;
  }
}

TEST(FileNaming, UnderscoreRunsFollowTheSinglePasses) {
  // One pass of "___" to "__" shortens a run by a third; the two passes of "__" to "_"
  // each halve it, rounding up, so long runs survive.
  // With both steps on, as by default once "__" to "_" is switched on, runs of 2 to 6
  // end as one underscore and runs of 7 to 9 as two.
  struct Case {
    int run, afterTripleStep, afterDoubleSteps, afterBoth;
  };
  const Case cases[] = {{2, 2, 1, 1}, {3, 2, 1, 1}, {4, 3, 1, 1}, {5, 4, 2, 1}, {6, 4, 2, 1},
                        {7, 5, 2, 2}, {8, 6, 2, 2}, {9, 6, 3, 2}, {12, 8, 3, 2}};
  for (const Case& c : cases) {
    NamingOptions both = only(0, 1, 0, 1, 0, 0);
    both.namePattern = "a" + std::string(static_cast<size_t>(c.run), '_') + "b";
    EXPECT_EQ(newName(both, {}), "a" + std::string(static_cast<size_t>(c.afterBoth), '_') + "b")
        << c.run;
    NamingOptions options = only(0, 1, 0, 0, 0, 0);
    options.namePattern = "a" + std::string(static_cast<size_t>(c.run), '_') + "b";
    EXPECT_EQ(newName(options, {}),
              "a" + std::string(static_cast<size_t>(c.afterTripleStep), '_') + "b")
        << c.run;
    options = only(0, 0, 0, 1, 0, 0);
    options.namePattern = "a" + std::string(static_cast<size_t>(c.run), '_') + "b";
    EXPECT_EQ(newName(options, {}),
              "a" + std::string(static_cast<size_t>(c.afterDoubleSteps), '_') + "b")
        << c.run;
  }
}

// The steps written out plainly, one ReplaceAll per pass.
std::string stepByStep(const NamingOptions& options, const TrackRow& row) {
  std::string text = options.namePattern;
  ReplaceAll(text, "%track%", row.number);
  ReplaceAll(text, "%artist%", row.artist);
  ReplaceAll(text, "%title%", row.title);
  ReplaceAll(text, "%remix%", row.remix);
  ReplaceAll(text, "%groupid%", options.groupId);
  if (options.spaceToUnderscore) ReplaceAll(text, " ", "_");
  if (options.tripleToDouble) ReplaceAll(text, "___", "__");
  if (options.dropEmptyParens) ReplaceAll(text, "()", "");
  if (options.doubleToSingle) {
    ReplaceAll(text, "__", "_");
    ReplaceAll(text, "__", "_");
  }
  if (options.lowerCase)
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (options.tidyExtension) ReplaceAll(text, "_.mp3", ".mp3");
  return text;
}

TEST(FileNaming, EqualsTheStepsDoneOneReplaceAllAtATime) {
  // Texts full of the pieces that the steps look for, so that matches touch, overlap and
  // arise across the text that earlier steps inserted.
  const char* pieces[] = {"_",         "__",    " ",       "(",        ")",       "()",
                          "%",         "track", "%title%", "%artist%", "%track%", "%remix%",
                          "%groupid%", "_.mp3", ".mp3",    "A",        "x",       "%TITLE%"};
  std::mt19937 random(20261222);
  auto text = [&] {
    std::string made;
    for (int n = static_cast<int>(random() % 12); n > 0; --n)
      made += pieces[random() % std::size(pieces)];
    return made;
  };
  for (int i = 0; i < 20000; ++i) {
    NamingOptions options =
        only(random() & 1, random() & 1, random() & 1, random() & 1, random() & 1, random() & 1);
    options.namePattern = text();
    options.groupId = text();
    const TrackRow row{"old.mp3", text(), text(), text(), text()};
    ASSERT_EQ(newName(options, row), stepByStep(options, row))
        << options.namePattern << " | " << row.number << " | " << row.artist << " | " << row.title
        << " | " << row.remix << " | " << options.groupId;
  }
}

TEST(FileNaming, PreviewListsOldAndNewNameOfEveryRowInUse) {
  ReleaseProject project;
  project.naming.groupId = "kv98";
  project.previewLines = {"stale"};
  preview(project);
  EXPECT_TRUE(project.previewLines.empty());

  project.tracks.cell(0, 1) = "First File.mp3";
  project.tracks.cell(1, 1) = "01";
  project.tracks.cell(2, 1) = "Some Artist";
  project.tracks.cell(3, 1) = "Song";
  project.tracks.cell(0, 2) = "b.mp3";
  project.tracks.cell(1, 2) = "02";
  project.tracks.cell(0, 3) = "beyond count.mp3";
  project.tracks.setCount(2);
  preview(project);
  const std::vector<std::string> expected = {
      "First File.mp3 -> 01_some_artist_-_song__kv98.mp3",
      "b.mp3 -> 02__-___kv98.mp3",
  };
  EXPECT_EQ(project.previewLines, expected);
  EXPECT_EQ(project.previewLines[1], "b.mp3 -> " + newName(project.naming, project.tracks.row(2)));
}

}  // namespace
}  // namespace quaverly
