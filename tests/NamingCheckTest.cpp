#include "naming/NamingCheck.h"

#include <gtest/gtest.h>

#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "core/TextUtil.h"
#include "naming/FileNaming.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "support/FindingNames.h"
#include "support/Mp3Bytes.h"
#include "support/Portable.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;
using Kind = NamingFinding::Kind;

// The files are real MP3 audio, which the plan reads without a finding.
const std::string kAudio = test::mp3Bytes(300);

// A project over `dir` whose new names are the title cells exactly as typed, unless a
// test sets the naming options itself. Only the names are looked at: no tags, no NFO.
ReleaseProject projectOver(const TempDir& dir, const std::vector<TrackRow>& rows) {
  ReleaseProject project;
  project.sourceFolder = dir.path();
  project.writeId3 = false;
  project.writeNfo = false;
  project.naming = NamingOptions{"%title%", "", false, false, false, false, false, false};
  for (const TrackRow& row : rows) project.tracks.append(row);
  return project;
}

TrackRow renaming(std::string oldName, std::string newName) {
  return {std::move(oldName), "01", "Artist", std::move(newName), ""};
}

using test::kindName;

// "row kind" per finding, so that a failure shows the whole list.
std::vector<std::string> summary(const std::vector<NamingFinding>& findings) {
  std::vector<std::string> lines;
  for (const NamingFinding& finding : findings)
    lines.push_back(std::to_string(finding.row) + " " + kindName(finding.kind));
  return lines;
}

// Renames the files through the platform in the plan's order, as the run does (which
// never replaces a file), and gives the rows whose file did not end up under its new name.
std::vector<int> rowsLeftBehind(const ReleaseProject& project) {
  const std::string folder = AddTrailingBackslash(project.sourceFolder);
  const ReleasePlan plan = planRelease(project);
  for (const RenameStep& step : plan.order) {
    const PlannedFile& file = plan.files[static_cast<size_t>(step.file)];
    if (!file.renames) continue;
    using Stage = RenameStep::Stage;
    const std::string& from = step.stage == Stage::fromTemporary ? file.viaName() : file.oldName;
    const std::string& to = step.stage == Stage::toTemporary ? file.viaName() : file.newName;
    EXPECT_TRUE(platform::MoveFileA(folder + from, folder + to)) << from << " -> " << to;
  }
  std::vector<int> rows;
  for (const PlannedFile& file : plan.files)
    if (!file.renames && file.newName != file.oldName) rows.push_back(file.row);
  return rows;
}

TEST(NamingCheck, ACleanFolderHasNoFindings) {
  TempDir dir;
  for (const char* name : {"b.mp3", "a.mp3", "c.mp3"}) dir.write(name, kAudio);
  ReleaseProject project;
  project.sourceFolder = dir.path();
  project.writeId3 = false;
  project.writeNfo = false;
  project.naming.groupId = "kv98";
  prepare(project);
  EXPECT_EQ(summary(checkNames(project)), std::vector<std::string>{});

  // A file that already has its new name keeps it; that is no failure.
  project = projectOver(dir, {renaming("a.mp3", "a.mp3")});
  EXPECT_EQ(summary(checkNames(project)), std::vector<std::string>{});
}

TEST(NamingCheck, NamesThatCollideOnlyAfterTheCleanUpRules) {
  TempDir dir;
  for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "taken_name.mp3"})
    dir.write(name, kAudio);
  ReleaseProject project =
      projectOver(dir, {renaming("1.mp3", "Big Beat"), renaming("2.mp3", "BIG_BEAT"),
                        renaming("3.mp3", "Taken Name"), renaming("4.mp3", "Other")});
  project.naming = NamingOptions{};
  project.naming.namePattern = "%title%.mp3";

  const std::vector<NamingFinding> findings = checkNames(project);
  EXPECT_EQ(summary(findings), (std::vector<std::string>{"2 nameTaken", "3 nameTaken"}));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].message,
            "Row 1 is renamed to big_beat.mp3 first; this file keeps its old name.");
  EXPECT_EQ(findings[1].message,
            "Another file already has the name taken_name.mp3; this file keeps its old name.");
  EXPECT_EQ(rowsLeftBehind(project), (std::vector<int>{2, 3}));
}

// A name that a file of the run gives up is free, whichever row comes first: the run
// orders its renames. One that a file keeps (its own new name taken, or none) is not,
// and neither is the name that file would have freed.
TEST(NamingCheck, ANameThatAFileOfTheRunGivesUpIsFreeWhicheverRowComesFirst) {
  TempDir dir;
  for (const char* name : {"a.mp3", "b.mp3", "x.mp3", "y.mp3", "p.mp3", "q.mp3", "kept.mp3"})
    dir.write(name, kAudio);
  const ReleaseProject project = projectOver(
      dir, {renaming("a.mp3", "c.mp3"), renaming("b.mp3", "a.mp3"), renaming("x.mp3", "y.mp3"),
            renaming("y.mp3", "z.mp3"), renaming("p.mp3", "q.mp3"), renaming("q.mp3", "kept.mp3")});
  EXPECT_EQ(summary(checkNames(project)), (std::vector<std::string>{"5 nameTaken", "6 nameTaken"}));
  EXPECT_EQ(rowsLeftBehind(project), (std::vector<int>{5, 6}));
}

TEST(NamingCheck, AnOldNameThatIsNotInTheFolder) {
  TempDir dir;
  dir.write("a.mp3", kAudio);
  dir.write("b.mp3", kAudio);
  ReleaseProject project = projectOver(
      dir, {renaming("gone.mp3", "g.mp3"), renaming("", "e.mp3"), renaming("a.mp3", "c.mp3"),
            renaming("a.mp3", "d.mp3"), renaming("B.MP3", "f.mp3")});
  // Row 4 names the file that row 3 has renamed; "B.MP3" is not "b.mp3" to the rename
  // on POSIX, and is the same file on Windows, which compares names without case.
  std::vector<std::string> missing = {"1 oldNameMissing", "2 oldNameMissing", "4 oldNameMissing"};
  std::vector<int> left = {1, 2, 4};
  if (!QUAVERLY_ON_WINDOWS) {
    missing.push_back("5 oldNameMissing");
    left.push_back(5);
  }
  EXPECT_EQ(summary(checkNames(project)), missing);
  EXPECT_EQ(rowsLeftBehind(project), left);

  project.sourceFolder = dir.file("missing");
  EXPECT_EQ(summary(checkNames(project)), std::vector<std::string>{"0 folderMissing"});
}

TEST(NamingCheck, NamesThatWindowsCannotHold) {
  const std::string invalid[] = {"",
                                 "a/b.mp3",
                                 "a\\b.mp3",
                                 "a<b",
                                 "a>b",
                                 "a:b",
                                 "a\"b",
                                 "a|b",
                                 "a?b",
                                 "a*b",
                                 std::string("a\0b", 3),
                                 "a\x01",
                                 "a\x1F",
                                 "a\x7F",
                                 "a\xC2\x85"
                                 "b",  // NEL, a control character beyond ASCII
                                 "a.",
                                 "a ",
                                 "..",
                                 std::string(256, 'x')};
  const std::string valid[] = {"a.mp3",
                               " a.mp3",
                               "a.b.c",
                               "\xE9t\xE9.mp3",
                               "\xC2\xA0"
                               "a\xC3\x85.mp3",  // a no-break space and a capital A with a ring
                               "\xC2.mp3",       // a lone lead byte is no control character
                               "a[1]{2}+,;=!.mp3",
                               std::string(255, 'x')};
  TempDir dir;
  std::vector<TrackRow> rows;
  for (const std::string& name : invalid)
    rows.push_back(renaming("f" + std::to_string(rows.size()), name));
  const size_t invalidRows = rows.size();
  for (const std::string& name : valid)
    rows.push_back(renaming("f" + std::to_string(rows.size()), name));
  for (const TrackRow& row : rows) dir.write(row.oldName, kAudio);

  ReleaseProject project = projectOver(dir, rows);
  const std::vector<NamingFinding> findings = checkNames(project);
  ASSERT_EQ(findings.size(), invalidRows) << testing::PrintToString(summary(findings));
  for (size_t i = 0; i < invalidRows; ++i) {
    EXPECT_EQ(findings[i].row, static_cast<int>(i + 1));
    EXPECT_EQ(findings[i].kind, Kind::nameInvalid) << findings[i].message;
  }
  EXPECT_EQ(findings[0].message, "The new name is empty; this file keeps its old name.");
  EXPECT_EQ(findings[5].message,
            "The new name \"a:b\" holds the character :, which Windows does not allow; this file "
            "keeps its old name.");
  EXPECT_EQ(findings[16].message,
            "The new name \"a \" ends with a blank, which Windows does not allow; this file "
            "keeps its old name.");
}

TEST(NamingCheck, TagValuesThatSaveWouldCut) {
  TempDir dir;
  const std::string thirty(30, 'x'), thirtyOne(31, 'x');
  const std::string tagged = test::mp3Bytes(200, test::id3Block("t", "a", "", "1990", "", 3));
  const std::vector<TrackRow> rows = {
      {"1.mp3", "01", thirty, thirty, thirty},
      {"2.mp3", "02", thirtyOne, "t", ""},
      {"3.mp3", "03", "a", thirtyOne, ""},
      {"4.mp3", "04", thirtyOne, thirtyOne, thirtyOne},
  };
  for (const TrackRow& row : rows) dir.write(row.oldName, tagged);
  ReleaseProject project = projectOver(dir, rows);
  project.writeId3 = true;
  // Named by track number, because rows 3 and 4 share a title and %title% would add a nameTaken
  // finding.
  project.naming.namePattern = "%track%.mp3";
  const std::vector<NamingFinding> findings = checkNames(project);
  EXPECT_EQ(summary(findings),
            (std::vector<std::string>{"2 tagValueCut", "3 tagValueCut", "4 tagValueCut"}));
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].message, "The tag would cut the artist to 30 characters.");
  EXPECT_EQ(findings[2].message,
            "The tag would cut the artist, the title and the remix to 30 characters.");

  // The comment and the year are the same for every row.
  project.id3Comment = thirtyOne;
  project.id3Year = "19989";
  const std::vector<NamingFinding> everyRow = checkNames(project);
  // Row 1, with no cell too long, now has a finding as well, since these two values go into each
  // tag.
  ASSERT_EQ(everyRow.size(), 4u);
  EXPECT_EQ(everyRow[0].message,
            "The tag would cut the comment to 30 characters and the year to 4 characters.");
  project.id3Comment = thirty;
  project.id3Year = "1998";
  EXPECT_EQ(summary(checkNames(project)).size(), 3u);

  project.writeId3 = false;
  // The year is too long again, but with no tag to write there is nothing to cut.
  project.id3Year = "19989";
  EXPECT_EQ(summary(checkNames(project)), std::vector<std::string>{});
}

TEST(NamingCheck, OneFindingPerRowAndKindOrderedByRowThenKind) {
  TempDir dir;
  const std::string tagged = test::mp3Bytes(200, test::id3Block("t", "a", "", "1990", "", 3));
  dir.write("a.mp3", tagged);
  dir.write("b.mp3", tagged);
  ReleaseProject project = projectOver(
      dir, {renaming("b.mp3", "a.mp3"), renaming("gone.mp3", "bad?"), renaming("a.mp3", "c.mp3")});
  project.writeId3 = true;
  project.tracks.cell(2, 1) = std::string(40, 'x');
  project.tracks.cell(2, 2) = std::string(40, 'x');
  project.tracks.cell(4, 3) = std::string(40, 'x');
  project.id3Year = "12345";
  project.createPlaylist = true;
  project.playlistName = "c.mp3";  // the new name of row 3
  const std::vector<NamingFinding> findings = checkNames(project);
  // Row 1 takes a.mp3, which row 3 gives up.
  EXPECT_EQ(summary(findings), (std::vector<std::string>{"1 tagValueCut", "2 oldNameMissing",
                                                         "3 tagValueCut", "3 outputTaken"}));
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_TRUE(findings[3].blocks);
  EXPECT_EQ(findings[0].message,
            "The tag would cut the artist to 30 characters and the year to 4 characters.");
}

TEST(NamingCheck, TenThousandRows) {
  TempDir dir;
  for (int i = 0; i < 10000; ++i) dir.write("track" + std::to_string(100000 + i) + ".mp3", kAudio);
  ReleaseProject project;
  project.sourceFolder = dir.path();
  project.writeId3 = false;
  project.writeNfo = false;
  project.naming.groupId = "kv98";
  prepare(project);
  ASSERT_EQ(project.tracks.count(), 10000);
  EXPECT_EQ(project.tracks.row(10000).number, "010000");
  EXPECT_EQ(project.tracks.row(10000).oldName, "track109999.mp3");
  EXPECT_TRUE(checkNames(project).empty());

  // Every row numbered alike: the first takes the name and all the others are refused.
  for (int i = 1; i <= 10000; ++i) project.tracks.cell(1, i) = "01";
  project.tracks.cell(0, 5000) = "gone.mp3";
  const std::vector<NamingFinding> findings = checkNames(project);
  ASSERT_EQ(findings.size(), 9999u);
  EXPECT_EQ(findings.front().row, 2);
  EXPECT_EQ(findings.front().kind, Kind::nameTaken);
  EXPECT_EQ(findings[4998].row, 5000);
  EXPECT_EQ(findings[4998].kind, Kind::oldNameMissing);
  EXPECT_EQ(findings.back().row, 10000);
  EXPECT_EQ(findings.back().kind, Kind::nameTaken);
}

}  // namespace
}  // namespace quaverly
