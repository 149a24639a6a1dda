/*
 * Checks the track table and the steps that fill it from a folder: prepare, prepareIfEmpty and
 * relist. The Prepare and Relist tests write small files into a TempDir, point a project's
 * sourceFolder at it, run a step, then compare the rows, the row count and the release name. Cells
 * are addressed as (column, row), with the headings in row 0 and the tracks from row 1. The tests
 * type into cells between two runs to show which values a step keeps and which it writes anew.
 */
#include "naming/TrackTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "project/ReleaseProject.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

// Walks rows 1 to count() inclusive, because row 0 holds the headings; a table with no tracks
// gives an empty list.
std::vector<std::string> oldNames(const TrackTable& tracks) {
  std::vector<std::string> names;
  for (int i = 1; i <= tracks.count(); ++i) names.push_back(tracks.row(i).oldName);
  return names;
}

TEST(TrackTable, StartsWithTheHeadingRowAndThirteenEmptyRows) {
  const TrackTable tracks;
  EXPECT_EQ(tracks.count(), 0);
  EXPECT_EQ(tracks.rowCount(), 14);
  const char* headings[] = {"Old File", "#", "Artist", "Title", "Remix"};
  for (int column = 0; column < TrackTable::columns; ++column) {
    EXPECT_EQ(tracks.cell(column, 0), headings[column]);
    for (int row = 1; row < tracks.rowCount(); ++row) EXPECT_EQ(tracks.cell(column, row), "");
  }
}

TEST(TrackTable, CellsAreTheFieldsOfTheRow) {
  TrackTable tracks;
  for (int column = 0; column < TrackTable::columns; ++column)
    tracks.cell(column, 2) = "c" + std::to_string(column);
  // The cells of row 2 were written while the count was still 0; raising the count afterwards
  // makes the row a track and leaves its cells as they were.
  tracks.setCount(2);
  const TrackRow row = tracks.row(2);
  EXPECT_EQ(row.oldName, "c0");
  EXPECT_EQ(row.number, "c1");
  EXPECT_EQ(row.artist, "c2");
  EXPECT_EQ(row.title, "c3");
  EXPECT_EQ(row.remix, "c4");
}

// Six of the ten entries match. The ending is compared without regard to case (SONG.MP3), and a
// folder counts as well as a file (folder.mp3). "x.mp3.txt" ends differently and "mp3" has no dot,
// so both stay out.
TEST(Prepare, ListsEveryMatchingEntryInNtfsOrderWithDefaults) {
  TempDir dir;
  for (const char* name :
       {"b.mp3", "A.mp3", "_c.mp3", "SONG.MP3", ".hidden.mp3", "x.mp3.txt", "mp3", "notes.txt"})
    dir.write(name, "x");
  dir.makeFolder("folder.mp3");
  dir.makeFolder("other");

  ReleaseProject project;
  project.sourceFolder = dir.path();
  project.defaultArtist = "Some Artist";
  project.defaultTitle = "Song";
  prepare(project);

  // Letters compare as capitals: "." < "A" < "B" < "F" < "S" < "_".
  const std::vector<std::string> expected = {".hidden.mp3", "A.mp3",    "b.mp3",
                                             "folder.mp3",  "SONG.MP3", "_c.mp3"};
  EXPECT_EQ(oldNames(project.tracks), expected);
  // Six tracks and the heading row: the table shrinks from its starting fourteen rows to fit the
  // listing.
  EXPECT_EQ(project.tracks.rowCount(), 7);
  for (int i = 1; i <= 6; ++i) {
    const TrackRow row = project.tracks.row(i);
    EXPECT_EQ(row.number, "0" + std::to_string(i));
    EXPECT_EQ(row.artist, "Some Artist");
    EXPECT_EQ(row.title, "Song");
    EXPECT_EQ(row.remix, "");
  }
  EXPECT_EQ(project.nfo.releaseName, "Some Artist - Song");
}

TEST(Prepare, NumbersAreTwoDigitsOrGetOneLeadingZero) {
  TempDir dir;
  // Counting from 1000 gives every name four digits, t1000 to t1099, so name order is also number
  // order. With t1 to t100, t10 would sort before t2.
  for (int i = 0; i < 100; ++i) dir.write("t" + std::to_string(1000 + i) + ".mp3", "");
  ReleaseProject project;
  project.sourceFolder = dir.path();
  prepare(project);

  ASSERT_EQ(project.tracks.count(), 100);
  EXPECT_EQ(project.tracks.rowCount(), 101);
  // One zero goes before 1 to 9 and before 100, while 10 to 99 stand as they are. So 9 gives "09",
  // but 100 gives "0100" and not "100".
  const std::pair<int, const char*> numbers[] = {{1, "01"},  {9, "09"},  {10, "10"},
                                                 {12, "12"}, {99, "99"}, {100, "0100"}};
  for (const auto& [row, number] : numbers) EXPECT_EQ(project.tracks.row(row).number, number);
}

TEST(Prepare, KeepsEachRowsRemixAndReplacesTheRest) {
  TempDir first, second;
  for (const char* name : {"1.mp3", "2.mp3", "3.mp3"}) first.write(name, "");
  for (const char* name : {"x.mp3", "y.mp3"}) second.write(name, "");

  ReleaseProject project;
  project.sourceFolder = first.path();
  prepare(project);
  // Column 4 is the remix, the one column that prepare keeps. The artist and number typed into row
  // 2 are there to be overwritten.
  project.tracks.cell(4, 2) = "Club Mix";
  project.tracks.cell(4, 3) = "Dub";
  project.tracks.cell(2, 2) = "Edited Artist";
  project.tracks.cell(1, 2) = "77";

  project.sourceFolder = second.path();
  prepare(project);
  ASSERT_EQ(project.tracks.count(), 2);
  EXPECT_EQ(project.tracks.rowCount(), 3);
  // The remix stays with the row and not with the file: "Club Mix" was typed beside 2.mp3 and now
  // stands beside y.mp3.
  const TrackRow row = project.tracks.row(2);
  EXPECT_EQ(row.oldName, "y.mp3");
  EXPECT_EQ(row.number, "02");
  EXPECT_EQ(row.artist, "Artist");
  EXPECT_EQ(row.remix, "Club Mix");

  // A row that a shorter listing stopped showing still holds its remix when it returns.
  project.sourceFolder = first.path();
  prepare(project);
  EXPECT_EQ(project.tracks.row(3).remix, "Dub");
}

TEST(Prepare, AFolderThatIsNotThereChangesNothing) {
  TempDir dir;
  dir.write("a.mp3", "");
  dir.write("file.mp3", "");
  ReleaseProject project;
  project.sourceFolder = dir.path();
  prepare(project);
  project.tracks.cell(3, 1) = "typed";
  // Would show up in the release name if prepare wrote the defaults before it found out that the
  // folder can't be listed.
  project.defaultArtist = "Changed";

  // Three ways to have no folder: a path that doesn't exist, a path to a plain file, and an empty
  // path. The project is not reset between them, so each must leave the first listing and the
  // typed title whole.
  for (const std::string& folder : {dir.file("missing"), dir.file("file.mp3"), std::string()}) {
    project.sourceFolder = folder;
    prepare(project);
    EXPECT_EQ(project.tracks.count(), 2) << folder;
    EXPECT_EQ(project.tracks.rowCount(), 3) << folder;
    EXPECT_EQ(project.tracks.row(1).title, "typed") << folder;
    EXPECT_EQ(project.nfo.releaseName, "Artist - Title") << folder;
  }
}

TEST(Prepare, AFolderWithoutMp3FilesUsesNoRowsButStillNamesTheRelease) {
  TempDir dir;
  dir.write("readme.txt", "");
  ReleaseProject project;
  project.defaultArtist = "DJ Test";
  project.sourceFolder = dir.path();
  prepare(project);
  EXPECT_EQ(project.tracks.count(), 0);
  // A listing of two gives 3 rows, but an empty one leaves the fourteen of a fresh table, not the
  // heading row alone.
  EXPECT_EQ(project.tracks.rowCount(), 14);
  EXPECT_EQ(project.nfo.releaseName, "DJ Test - Title");
}

TEST(Prepare, ATrailingBackslashMakesNoDifference) {
  TempDir dir;
  for (const char* name : {"b.mp3", "a.mp3"}) dir.write(name, "");
  ReleaseProject plain, slashed;
  plain.sourceFolder = dir.path();
  // On POSIX a backslash is an ordinary character in a file name, so this path finds the folder
  // only if prepare treats the ending itself.
  slashed.sourceFolder = dir.path() + "\\";
  prepare(plain);
  prepare(slashed);
  EXPECT_EQ(oldNames(slashed.tracks), (std::vector<std::string>{"a.mp3", "b.mp3"}));
  EXPECT_EQ(oldNames(slashed.tracks), oldNames(plain.tracks));
}

TEST(Prepare, IfEmptyRunsOnlyWhileRowOneHasNoOldName) {
  TempDir dir;
  dir.write("a.mp3", "");
  ReleaseProject project;
  project.sourceFolder = dir.path();
  prepareIfEmpty(project);
  ASSERT_EQ(project.tracks.count(), 1);

  dir.write("b.mp3", "");
  // Any text in this cell holds the listing back, even the name of no existing file, so b.mp3 is
  // not picked up yet.
  project.tracks.cell(0, 1) = "renamed by hand.mp3";
  prepareIfEmpty(project);
  EXPECT_EQ(project.tracks.count(), 1);
  EXPECT_EQ(project.tracks.row(1).oldName, "renamed by hand.mp3");

  // Emptying the old name of row 1 is enough to have the folder listed again, although the count
  // is still 1.
  project.tracks.cell(0, 1) = "";
  prepareIfEmpty(project);
  EXPECT_EQ(oldNames(project.tracks), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST(Relist, EachFileKeepsItsCellsUnderItsNewNameAndANewFileGetsTheDefaults) {
  TempDir dir;
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) dir.write(name, "x");
  ReleaseProject project;
  project.sourceFolder = dir.path();
  prepare(project);
  for (int r = 1; r <= 3; ++r) {
    project.tracks.cell(1, r) = "1" + std::to_string(r);
    project.tracks.cell(2, r) = "Artist " + std::to_string(r);
    project.tracks.cell(3, r) = "Title " + std::to_string(r);
    project.tracks.cell(4, r) = "Remix " + std::to_string(r);
  }
  project.nfo.releaseName = "typed";
  // Must be taken while the old names still lead to the files. After the rename below, nothing in
  // the table would tie z.mp3 to the row of a.mp3.
  const RowsByFile before = rowsByFile(project);

  // a.mp3 takes a name after c's, a new file comes, b.mp3 goes; c.mp3 is replaced by a
  // copy under the name its row gives it. (Files are made before any goes, so that no
  // new file is given the number of one that went.)
  std::filesystem::rename(dir.native("a.mp3"), dir.native("z.mp3"));
  dir.write("d.mp3", "x");
  // Worked out from the cells of row 3 as relist will find them, so that the copy can be matched
  // by name: it is another file than c.mp3 and can't be matched as the same one.
  const std::string cNewName = newName(project.naming, project.tracks.row(3));
  dir.write(cNewName, "copy");
  std::filesystem::remove(dir.native("b.mp3"));
  std::filesystem::remove(dir.native("c.mp3"));
  relist(project, before);

  ASSERT_EQ(project.tracks.count(), 3);
  // The rows are in name order again. d.mp3 takes its number, 02, from its place in that order,
  // while the two known files keep the typed 13 and 11 wherever they land.
  const std::vector<std::vector<std::string>> expected = {
      {cNewName, "13", "Artist 3", "Title 3", "Remix 3"},
      {"d.mp3", "02", "Artist", "Title", ""},
      {"z.mp3", "11", "Artist 1", "Title 1", "Remix 1"}};
  for (int r = 1; r <= 3; ++r) {
    const TrackRow row = project.tracks.row(r);
    EXPECT_EQ((std::vector<std::string>{row.oldName, row.number, row.artist, row.title, row.remix}),
              expected[static_cast<size_t>(r - 1)])
        << r;
  }
  // Here relist differs from prepare, which would have written "Artist - Title" over the typed
  // name.
  EXPECT_EQ(project.nfo.releaseName, "typed");
}

}  // namespace
}  // namespace quaverly
