// The release plan over real folders: what it finds, which findings keep Make Release
// from starting, and that the run then does exactly what the plan says.
#include "release/ReleasePlan.h"

#include "support/Portable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "actions/UndoRelease.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "support/FakeDesktop.h"
#include "support/FindingNames.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/MpegFrames.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Kind = NamingFinding::Kind;

using test::kindName;

// "row kind", with " blocks" for a blocking finding, so a failure shows the whole list.
std::vector<std::string> summary(const ReleasePlan& plan) {
  // Findings keep the plan's order, so the tests compare order as well as content. Row 0 stands
  // for the release as a whole; tracks count from 1, so "2 nameTaken" is about the second row.
  std::vector<std::string> lines;
  for (const NamingFinding& finding : plan.findings)
    lines.push_back(std::to_string(finding.row) + " " + kindName(finding.kind) +
                    (finding.blocks ? " blocks" : ""));
  return lines;
}

// The name goes in front of the audio bytes, so after a run audioOf(oldName) still identifies
// which file landed under a new name.
std::string audioOf(const std::string& name) {
  // Audio that differs from file to file, so a file is known by its bytes under any name.
  return name + test::mp3Bytes(300);
}

// An ID3v1 block is the last 128 bytes of a file, so it is appended after the audio. Its old
// values differ from those a run would write, which lets a test tell a rewritten tag from an
// untouched one.
std::string taggedFile(const std::string& name) {
  return audioOf(name) + test::id3Block("Old Title", "Old Artist", "", "1990", "", 17);
}

// Every entry of a folder with its bytes (a link as "-> target", a folder as "/",
// anything else as "?"), to see that nothing changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  // A map sorts by name, so two snapshots compare equal whatever order the file system lists the
  // entries in. Only the top level is listed; a folder's own contents are not read.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The link test has to come first: is_directory and is_regular_file follow links, so a link to
    // a file would otherwise be recorded with the bytes of its target.
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "/";
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      // A FIFO ends here without being opened. Opening one for reading would wait for a writer and
      // hang the test.
      entries[name] = "?";
    }
  }
  return entries;
}

// The cases below arrange the fixture from lambdas, so its parts are public.
class ReleasePlanTest : public ::testing::Test, public test::FakeDesktop {
public:
  // Besides running before each test, this is called by hand in the loops over cases, after
  // project has been replaced. It must therefore set everything a case relies on, and write the
  // template again because a case may have changed it.
  void SetUp() override {
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.templateName = "t.qvt";
    // The new name is the title cell as typed.
    project.naming = NamingOptions{"%title%", "", false, false, false, false, false, false};
    // The template is there even though the NFO is off, so a case only has to turn writeNfo on.
    program.write("t.qvt", "%NFOSTART%\r\n%TRACK%\r\n");
  }

  // A row whose file `oldName` is to become `newName`.
  void addRow(const std::string& oldName, const std::string& newName,
              const std::string& artist = "Artist") {
    // The cells are old name, track number, artist, title and remix, as columns 0 to 4. Rows count
    // from 1 in cell(column, row), so cell(3, 2) is the title, and with this naming the new name,
    // of the second track.
    project.tracks.append({oldName, "01", artist, newName, ""});
  }
  void addTagged(const std::string& oldName, const std::string& newName) {
    // Writes the file as well as the row. addRow alone is for rows whose file is missing or was
    // written with other bytes.
    music.write(oldName, taggedFile(oldName));
    addRow(oldName, newName);
  }

  // music is the release folder. outside holds the targets of links that lead out of it, so a test
  // can also check that nothing was written through a link.
  TempDir music, outside;
  ReleaseProject project;
};

// Each case starts from the same two good tracks, song01.mp3 and song02.mp3, and changes one
// thing. The expected list is the complete list of findings, so an extra finding fails the case
// just as a missing one does.
TEST_F(ReleasePlanTest, EachFindingAndWhetherItBlocks) {
  struct Case {
    const char* what;
    // The lambda gets the fixture as a parameter because the table is built once, while the
    // fixture is rearranged for each case.
    std::function<void(ReleasePlanTest&)> arrange;
    std::vector<std::string> expected;
  };
  // Replaces the template's bytes as well as turning the NFO on, since the output name and the
  // widths are read from the template itself.
  auto nfo = [](ReleasePlanTest& t, const std::string& templateBytes) {
    t.project.writeNfo = true;
    t.program.write("t.qvt", templateBytes);
  };
  auto playlist = [](ReleasePlanTest& t, const std::string& name) {
    t.project.createPlaylist = true;
    t.project.playlistName = name;
  };
  auto sfv = [](ReleasePlanTest& t, const std::string& name) {
    t.project.createSfv = true;
    t.project.sfvName = name;
  };
  const Case cases[] = {
      {"a clean release", [](ReleasePlanTest&) {}, {}},
      {"an SFV file that replaces an old one",
       [&](ReleasePlanTest& t) {
         // An ordinary file under the SFV name is simply replaced, so it gives no finding. The
         // cases below with a link or a folder under that name do block.
         sfv(t, "!.sfv");
         t.music.write("!.sfv", "; old\r\n");
       },
       {}},
      {"SFV named as a track",
       [&](ReleasePlanTest& t) { sfv(t, "song01.mp3"); },
       {"1 sfvTaken blocks"}},
      {"SFV named as a track's new name",
       [&](ReleasePlanTest& t) { sfv(t, "new02.mp3"); },
       {"2 sfvTaken blocks"}},
      {"SFV named as the NFO",
       [&](ReleasePlanTest& t) {
         // The template has no output line, so the NFO takes its default name, release.nfo, and
         // the SFV collides with it. The clash belongs to no track, hence row 0.
         nfo(t, "%NFOSTART%\r\n");
         sfv(t, "release.nfo");
       },
       {"0 sfvTaken blocks"}},
      {"SFV named as the playlist",
       [&](ReleasePlanTest& t) {
         playlist(t, "list");
         sfv(t, "list");
       },
       {"0 sfvTaken blocks"}},
      {"!.sfv a link out of the folder",
       [&](ReleasePlanTest& t) {
         sfv(t, "!.sfv");
         // The target exists and has content: writing through the link would overwrite a file
         // outside the release folder.
         t.outside.write("victim", "keep");
         fs::create_symlink(t.outside.native("victim"), t.music.native("!.sfv"));
       },
       {"0 sfvTaken blocks"}},
      {"!.sfv a folder",
       [&](ReleasePlanTest& t) {
         sfv(t, "!.sfv");
         t.music.makeFolder("!.sfv");
       },
       {"0 sfvTaken blocks"}},
      {"SFV name out of the folder",
       [&](ReleasePlanTest& t) { sfv(t, "../x.sfv"); },
       {"0 nameInvalid blocks"}},
      {"a file without MPEG audio",
       [](ReleasePlanTest& t) {
         // The 300 bytes hold no MPEG frame, but the ID3v1 block at the end is valid. That leaves
         // the audio as the one thing to report, and it does not block.
         t.music.write("song02.mp3",
                       std::string(300, 'x') + test::id3Block("t", "a", "", "", "", 1));
       },
       {"2 audioUnknown"}},
      {"NFO output named as a track",
       [&](ReleasePlanTest& t) { nfo(t, "[config]\r\noutput=song01.mp3\r\n%NFOSTART%\r\n"); },
       {"1 outputTaken blocks"}},
      {"playlist named as a track's new name",
       [&](ReleasePlanTest& t) { playlist(t, "new02.mp3"); },
       {"2 outputTaken blocks"}},
      {"NFO and playlist of one name",
       [&](ReleasePlanTest& t) {
         nfo(t, "[config]\r\noutput=x.txt\r\n%NFOSTART%\r\n");
         playlist(t, "x.txt");
       },
       {"0 outputTaken blocks"}},
      {"release.nfo a link out of the folder",
       [&](ReleasePlanTest& t) {
         nfo(t, "%NFOSTART%\r\n");
         t.outside.write("victim", "keep");
         fs::create_symlink(t.outside.native("victim"), t.music.native("release.nfo"));
       },
       {"0 outputTaken blocks"}},
      {"!.m3u a FIFO",
       [&](ReleasePlanTest& t) {
         playlist(t, "!.m3u");
         // ASSERT_EQ can only be used in a function returning void, as these lambdas do. On
         // failure it leaves the lambda, not the whole test.
         ASSERT_EQ(::mkfifo(t.music.native("!.m3u").c_str(), 0644), 0);
       },
       {"0 outputTaken blocks"}},
      {"release.nfo a folder",
       [&](ReleasePlanTest& t) {
         nfo(t, "%NFOSTART%\r\n");
         t.music.makeFolder("release.nfo");
       },
       {"0 outputTaken blocks"}},
      {"template missing",
       [&](ReleasePlanTest& t) {
         t.project.writeNfo = true;
         t.project.templateName = "gone.qvt";
       },
       {"0 templateInvalid blocks"}},
      {"template without a marker",
       [&](ReleasePlanTest& t) { nfo(t, "[config]\r\nrelname=5\r\n"); },
       {"0 templateInvalid blocks"}},
      {"template output out of the folder",
       [&](ReleasePlanTest& t) { nfo(t, "[config]\r\noutput=../x.nfo\r\n%NFOSTART%\r\n"); },
       {"0 templateInvalid blocks"}},
      {"template width beyond 4096",
       [&](ReleasePlanTest& t) { nfo(t, "[config]\r\nrelname=651764676\r\n%NFOSTART%\r\n"); },
       {"0 templateInvalid blocks"}},
      {"a width of exactly 4096 is fine",
       [&](ReleasePlanTest& t) { nfo(t, "[config]\r\ntrackname=4096\r\n%NFOSTART%\r\n"); },
       {}},
      {"read-only file",
       [](ReleasePlanTest& t) { fs::permissions(t.music.native("song02.mp3"), fs::perms(0444)); },
       {"2 notWritable blocks"}},
      {"file under 128 bytes",
       [](ReleasePlanTest& t) { t.music.write("song02.mp3", std::string(127, 'x')); },
       {"2 tooShortForTag blocks"}},
      {"FIFO as a track",
       [](ReleasePlanTest& t) {
         // The regular file has to go first, because mkfifo fails when the name already exists.
         fs::remove(t.music.native("song02.mp3"));
         ASSERT_EQ(::mkfifo(t.music.native("song02.mp3").c_str(), 0644), 0);
       },
       {"2 notAFile blocks"}},
      {"link as a track",
       [](ReleasePlanTest& t) {
         fs::remove(t.music.native("song02.mp3"));
         // The target is a good tagged file, so the finding comes from the track being a link and
         // not from anything in its bytes.
         t.outside.write("real.mp3", taggedFile("real.mp3"));
         fs::create_symlink(t.outside.native("real.mp3"), t.music.native("song02.mp3"));
       },
       {"2 notAFile blocks"}},
      {"FIFO with the tags off is left alone",
       [](ReleasePlanTest& t) {
         // With the tags on, the same FIFO blocks the run. With them off the finding remains but
         // no longer blocks.
         t.project.writeId3 = false;
         fs::remove(t.music.native("song02.mp3"));
         ASSERT_EQ(::mkfifo(t.music.native("song02.mp3").c_str(), 0644), 0);
       },
       {"2 notAFile"}},
      {"a backslash in an old name beside a folder of its first part",
       [](ReleasePlanTest& t) {
         // On POSIX a backslash is an ordinary character, so a\b.mp3 is one file in the folder and
         // a/b.mp3 is another in a subfolder. Taking the backslash for a separator would reach the
         // wrong file, and both exist here so that such a mix-up could not go unnoticed.
         t.music.makeFolder("a");
         t.music.write("a/b.mp3", taggedFile("a/b.mp3"));
         t.addTagged("a\\b.mp3", "new03.mp3");
       },
       {"3 nameInvalid blocks"}},
      {"a new name out of the folder",
       [](ReleasePlanTest& t) { t.project.tracks.cell(3, 2) = "../escaped.mp3"; },
       {"2 nameInvalid"}},
      {"a new name that another file has",
       [](ReleasePlanTest& t) { t.music.write("new02.mp3", "someone else's"); },
       {"2 nameTaken"}},
      {"a file without a tag",
       [](ReleasePlanTest& t) { t.music.write("song02.mp3", audioOf("song02.mp3")); },
       {"2 noTag"}},
      {"a row without a file",
       [](ReleasePlanTest& t) { t.addRow("gone.mp3", "new03.mp3"); },
       {"3 oldNameMissing"}},
      {"a value the tag cuts",
       [](ReleasePlanTest& t) { t.project.tracks.cell(2, 1) = std::string(31, 'a'); },
       {"1 tagValueCut"}},
      {"a long value in a file with only an ID3v2 tag, which takes it whole",
       [](ReleasePlanTest& t) {
         // Replaces song01.mp3 with a file that has an ID3v2 tag in front and no ID3v1 block
         // behind. The 30-character limit belongs to ID3v1, so an artist of 90 letters is not cut,
         // and the ID3v2 tag alone is enough to avoid noTag.
         t.music.write(
             "song01.mp3",
             test::id3v2Tag(3, test::id3v2Frame(3, "TIT2", test::textBody(0, "Old")), 64) +
                 audioOf("song01.mp3"));
         t.project.tracks.cell(2, 1) = std::string(90, 'a');
       },
       {}},
      {"30 accented letters fit the tag",
       [](ReleasePlanTest& t) {
         std::string thirty;
         // Each letter takes two bytes in UTF-8, 60 in all, but one byte in Latin-1. The limit of
         // 30 counts Latin-1 characters, so the value fits exactly.
         for (int i = 0; i < 30; ++i) thirty += "\xC3\xA9";
         t.project.tracks.cell(2, 1) = thirty;
       },
       {}},
      {"a character that ID3v1 cannot hold",
       [](ReleasePlanTest& t) {
         // The value is Łódź. Latin-1 has ó but neither Ł nor ź. The literal is split before the d
         // because d is a hex digit and would otherwise be read as part of the escape \xB3.
         t.project.tracks.cell(2, 1) =
             "\xC5\x81\xC3\xB3"
             "d\xC5\xBA";
       },
       {"1 tagTextChanged"}},
      {"a new name with a control character",
       [](ReleasePlanTest& t) { t.project.tracks.cell(3, 2) = "new\x7F.mp3"; },
       {"2 nameInvalid"}},
      {"a new name with a NUL, which the system would end early",
       [](ReleasePlanTest& t) { t.project.tracks.cell(3, 2) = std::string("song01.mp3\0x", 12); },
       {"2 nameInvalid"}},
      {"an NFO output name with a NUL before the name of a track",
       [&](ReleasePlanTest& t) {
         // The length is given because a plain C string would end at the NUL: 27 bytes up to the
         // end of song01.mp3, then the NUL, .nfo and the rest make 46. Read only up to the NUL,
         // the output name would be that of a track.
         nfo(t, std::string("[config]\r\noutput=song01.mp3\0.nfo\r\n%NFOSTART%\r\n", 46));
       },
       {"0 templateInvalid blocks"}},
      {"a template that is a FIFO, never waited on",
       [&](ReleasePlanTest& t) {
         t.project.writeNfo = true;
         t.project.templateName = "fifo.qvt";
         // Opening a FIFO for reading waits until someone writes, so the plan has to refuse it by
         // its type. If it did not, this case would hang instead of failing.
         ASSERT_EQ(::mkfifo(t.program.native("fifo.qvt").c_str(), 0644), 0);
       },
       {"0 templateInvalid blocks"}},
      {"a playlist name with a control byte",
       [&](ReleasePlanTest& t) { playlist(t, "list\x1B.m3u"); },
       {"0 nameInvalid blocks"}},
      {"a read-only folder",
       [](ReleasePlanTest& t) { fs::permissions(t.music.path(), fs::perms(0555)); },
       {"0 notWritable blocks"}},
      {"a read-only folder where nothing is renamed",
       [](ReleasePlanTest& t) {
         // With track numbers 01 and 02 the pattern gives song01.mp3 and song02.mp3, the names the
         // files already have. No entry of the folder has to change, so its being read-only does
         // not matter.
         t.project.naming.namePattern = "song%track%.mp3";
         t.project.tracks.cell(1, 2) = "02";
         fs::permissions(t.music.path(), fs::perms(0555));
       },
       {}},
      {"a missing folder",
       [](ReleasePlanTest& t) { t.project.sourceFolder = t.music.file("missing"); },
       {"0 folderMissing blocks"}},
      {"an empty table",
       [](ReleasePlanTest& t) {
         // The two files are still in the folder; it is the table without rows that gives
         // folderEmpty.
         t.project.tracks = TrackTable();
         t.project.createPlaylist = true;
       },
       {"0 folderEmpty"}},
  };
  for (const Case& c : cases) {
    // The choice is made from the text of the case alone, so rewording that text can change
    // whether the case is run on a system without POSIX files.
    if (test::posixOnlyCase(c.what)) continue;
    SCOPED_TRACE(c.what);
    // An earlier case may have left the folder at 0555, and entries cannot be removed from a
    // folder without write permission. The permissions therefore have to be restored before
    // remove_all.
    fs::permissions(music.path(), fs::perms(0755));
    fs::remove_all(music.path());
    fs::create_directory(music.path());
    // A fresh project drops the rows and settings of the case before. SetUp then points it at the
    // folder again, and the two tracks become rows 1 and 2, so a track added by a case is row 3.
    project = ReleaseProject();
    SetUp();
    addTagged("song01.mp3", "new01.mp3");
    addTagged("song02.mp3", "new02.mp3");
    c.arrange(*this);
    // Taken after the case is arranged, so that a difference can only come from planning.
    const auto before = snapshot(music.path());

    const ReleasePlan plan = planRelease(project);

    EXPECT_EQ(summary(plan), c.expected);
    // No case expects more than one finding, so looking at the first is enough to know whether the
    // plan must be blocked.
    EXPECT_EQ(plan.blocked(), !c.expected.empty() && c.expected.front().ends_with("blocks"));
    EXPECT_EQ(snapshot(music.path()), before);  // planning writes nothing
    for (const NamingFinding& finding : plan.findings) EXPECT_FALSE(finding.message.empty());
  }
  // Leaves the folder writable whichever case comes last in the table.
  fs::permissions(music.path(), fs::perms(0755));
}

// The plan's one look at a file reads its audio too, whether or not tags are written:
// between an ID3v2 tag and an ID3v1 block, a LAME Info header and its frames.
TEST_F(ReleasePlanTest, TheLookAtEachFileReadsItsAudio) {
  // This format gives 320 kbps at 48000 Hz. An MPEG-1 Layer III frame holds 1152 samples, which is
  // 24 ms at that rate, and 320 kbps for 24 ms is 960 bytes. The Info frame and the 299 that
  // follow make the 300 frames and 300 * 960 bytes that the header states.
  const test::FrameFormat k320 = {test::MpegVersion::mpeg1, 14, 1, false};
  const std::string audio =
      test::xingFrame(k320, "Info", 300, 300 * 960, "LAME3.100") + test::frames(k320, 299);
  music.write("a.mp3", test::id3v2Tag(3, test::id3v2Frame(3, "TIT2", test::textBody(0, "T"))) +
                           audio + test::id3Block("t", "a", "", "1999", "", 1));
  addRow("a.mp3", "new.mp3");
  // The audio is read for the plan itself, so turning the tags off must not change any of these
  // values.
  for (const bool writeId3 : {true, false}) {
    SCOPED_TRACE(writeId3);
    project.writeId3 = writeId3;
    const ReleasePlan plan = planRelease(project);
    ASSERT_EQ(plan.files.size(), 1u);
    const PlannedFile& file = plan.files[0];
    EXPECT_EQ(file.durationMs, 7200);  // 300 frames of 24 ms
    EXPECT_EQ(file.bitrateKbps, 320);
    EXPECT_FALSE(file.variableBitrate);
    EXPECT_EQ(file.sampleRate, 48000);
    EXPECT_EQ(file.channels, 2);
    // The header holds LAME3.100 without a space; the plan gives the name in readable form.
    EXPECT_EQ(file.encoder, "LAME 3.100");
    EXPECT_EQ(summary(plan), std::vector<std::string>{});
    // The light plan still lists the file but leaves the audio fields at zero and empty. The entry
    // is copied, because the plan it comes from is a temporary that ends with this statement.
    const PlannedFile bare = planReleaseWithoutAudio(project).files.at(0);
    EXPECT_EQ(bare.durationMs, 0);
    EXPECT_EQ(bare.encoder, "");
  }
}

// Three rows show three outcomes: a name already in use, a name that is not allowed, and a file
// without a tag. The first two lose their rename but keep the tag, while the third is renamed but
// not tagged.
TEST_F(ReleasePlanTest, TheFindingsSayWhatHappens) {
  addTagged("a.mp3", "taken.mp3");
  // This file is in the folder but not in the table, so no row is going to move it out of the way.
  music.write("taken.mp3", "someone else's");
  addTagged("b.mp3", "bad?.mp3");
  music.write("c.mp3", audioOf("c.mp3"));
  addRow("c.mp3", "new.mp3");
  const ReleasePlan plan = planRelease(project);
  ASSERT_EQ(plan.findings.size(), 3u);
  EXPECT_EQ(plan.findings[0].message,
            "Another file already has the name taken.mp3; this file keeps its old name and is "
            "still tagged.");
  EXPECT_EQ(plan.findings[1].message,
            "The new name \"bad?.mp3\" holds the character ?, which Windows does not allow; this "
            "file keeps its old name and is still tagged.");
  EXPECT_EQ(plan.findings[2].message, "c.mp3 has no ID3 tag; it is renamed but not tagged.");
  // None of these files is passed over entirely, so no message may say that one is skipped.
  for (const NamingFinding& finding : plan.findings)
    EXPECT_EQ(finding.message.find("skipped"), std::string::npos);
  // The preview shows a refused rename with its reason, not an arrow to the name.
  previewRelease(project);
  // A refused rename shows the finding's message only up to its semicolon; what follows there,
  // about the tag, is not part of the preview. The missing tag of c.mp3 does not appear at all.
  EXPECT_EQ(project.previewLines,
            (std::vector<std::string>{
                "a.mp3 keeps its old name: Another file already has the name taken.mp3",
                "b.mp3 keeps its old name: The new name \"bad?.mp3\" holds the character ?, "
                "which Windows does not allow",
                "c.mp3 -> new.mp3"}));

  ASSERT_EQ(plan.files.size(), 3u);
  // Renaming and tagging are decided separately. When the rename is refused, finalName() falls
  // back to the old name, and the tag is still written there.
  EXPECT_FALSE(plan.files[0].renames);
  EXPECT_TRUE(plan.files[0].writesTag);
  EXPECT_EQ(plan.files[0].finalName(), "a.mp3");
  EXPECT_TRUE(plan.files[2].renames);
  EXPECT_FALSE(plan.files[2].writesTag);
}

// Only the ID3v1 tag cuts a value; the grid and the findings line read these marks.
TEST_F(ReleasePlanTest, AValueIsMarkedCutOnlyWhereATagTheRunWritesCutsIt) {
  // The title is 90 letters in both rows. v1.mp3 ends in an ID3v1 block, which holds 30 of them;
  // v2.mp3 has only an ID3v2 tag and keeps them all.
  addTagged("v1.mp3", std::string(90, 't'));
  music.write("v2.mp3", test::id3v2Tag(3, test::id3v2Frame(3, "TIT2", test::textBody(0, "x")), 64) +
                            audioOf("v2.mp3"));
  addRow("v2.mp3", std::string(90, 'u'));
  const ReleasePlan plan = planRelease(project);
  ASSERT_EQ(plan.files.size(), 2u);
  EXPECT_TRUE(plan.files[0].cuts.title);
  // Checked together with the next line: the value is unmarked because the tag takes it whole, not
  // because no tag is written.
  EXPECT_TRUE(plan.files[1].writesTag);
  EXPECT_FALSE(plan.files[1].cuts.any());
  EXPECT_EQ(summary(plan), (std::vector<std::string>{"1 tagValueCut"}));
}

// The plan holds the tag text as UTF-8, cut where the Latin-1 field ends: between
// characters, an accent kept with its letter.
TEST_F(ReleasePlanTest, TagTextIsCutInLatin1Characters) {
  std::string accented;
  for (int i = 0; i < 31; ++i) accented += "\xC3\xA9";
  // Old and new name are the same and short, so neither a rename nor the title can add a finding.
  addTagged("a.mp3", "a.mp3");
  project.tracks.cell(2, 1) = accented;  // 31 letters
  // The e and the combining accent after it become the single Latin-1 character é, the 30th after
  // 29 letters r. Only the x is cut. Counting the accent by itself would end the field after a
  // bare e.
  project.tracks.cell(4, 1) = std::string(29, 'r') +
                              "e\xCC\x81"
                              "x";                  // accent at the cut
  // Both characters are outside Latin-1, but two are far below the comment's limit, so the text is
  // marked as changed and not as cut.
  project.id3Comment = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  project.id3Year = "2026";
  const ReleasePlan plan = planRelease(project);
  ASSERT_EQ(plan.files.size(), 1u);
  const PlannedFile& file = plan.files[0];
  // 30 letters of two bytes each are 60 bytes of UTF-8. Cutting at 30 bytes would have kept only
  // 15 letters.
  EXPECT_EQ(file.artist, accented.substr(0, 60));
  // The remix cell supplies the album field, with the letter and its accent now joined into one
  // character.
  EXPECT_EQ(file.album, std::string(29, 'r') + "\xC3\xA9");
  EXPECT_EQ(file.comment, "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_TRUE(file.cuts.artist && file.cuts.album && !file.cuts.comment && !file.cuts.title);
  EXPECT_TRUE(file.textChanged.comment && !file.textChanged.artist && !file.textChanged.album);
  // One finding covers all the cut fields of a row and another all the changed ones, so four marks
  // do not turn into four lines.
  ASSERT_EQ(summary(plan), (std::vector<std::string>{"1 tagValueCut", "1 tagTextChanged"}));
  EXPECT_EQ(plan.findings[0].message,
            "The tag would cut the artist and the remix to 30 characters.");
  EXPECT_EQ(plan.findings[1].message,
            "The ID3v1 tag cannot hold every character of the comment; those are written "
            "without their accents or as \"?\".");
}

// Each of the twelve files of four bytes gives one blocking finding, two more than the message
// lists.
TEST_F(ReleasePlanTest, BlockedMessageListsTenReasonsAndCountsTheRest) {
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "short" + std::to_string(i) + ".mp3";
    music.write(name, "tiny");
    addRow(name, "n" + std::to_string(i) + ".mp3");
  }
  const std::string message = cannotStartMessage(planRelease(project));
  EXPECT_EQ(message.substr(0, 27), "Make Release cannot start:\n");
  // One line break ends the heading, nine stand between the ten reasons and one comes before "and
  // 2 more", which makes 11.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 11);
  // The reasons follow the order of the table. Sorted by name, short10.mp3, short11.mp3 and
  // short12.mp3 would all come before short2.mp3.
  EXPECT_NE(message.find("short10.mp3 is shorter than 128 bytes"), std::string::npos);
  EXPECT_EQ(message.find("short11.mp3"), std::string::npos);
  EXPECT_TRUE(message.ends_with("\nand 2 more"));
}

// The cases that destroyed files: each keeps the run from starting, so nothing is asked
// and no byte changes, in the folder or outside it.
TEST_F(ReleasePlanTest, BlockedRunsAskNothingAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(ReleasePlanTest&)> arrange;
  };
  const Case cases[] = {
      {"output=song01.mp3",
       [](ReleasePlanTest& t) {
         t.project.writeNfo = true;
         t.program.write("t.qvt", "[config]\r\noutput=song01.mp3\r\n%NFOSTART%\r\nx\r\n");
       }},
      {"a playlist named as a track",
       [](ReleasePlanTest& t) {
         t.project.createPlaylist = true;
         t.project.playlistName = "song02.mp3";
       }},
      {"release.nfo a link",
       [](ReleasePlanTest& t) {
         t.project.writeNfo = true;
         t.outside.write("victim", "keep");
         fs::create_symlink(t.outside.native("victim"), t.music.native("release.nfo"));
       }},
      {"!.m3u a link",
       [](ReleasePlanTest& t) {
         t.project.createPlaylist = true;
         t.outside.write("victim", "keep");
         fs::create_symlink(t.outside.native("victim"), t.music.native("!.m3u"));
       }},
      {"release.nfo a FIFO",
       [](ReleasePlanTest& t) {
         t.project.writeNfo = true;
         ASSERT_EQ(::mkfifo(t.music.native("release.nfo").c_str(), 0644), 0);
       }},
      {"!.m3u a FIFO",
       [](ReleasePlanTest& t) {
         t.project.createPlaylist = true;
         ASSERT_EQ(::mkfifo(t.music.native("!.m3u").c_str(), 0644), 0);
       }},
      {"a\\b.mp3 beside a/",
       [](ReleasePlanTest& t) {
         t.music.makeFolder("a");
         t.music.write("a/b.mp3", taggedFile("b.mp3"));
         t.addTagged("a\\b.mp3", "x.mp3");
       }},
      {"read-only x.mp3",
       [](ReleasePlanTest& t) {
         t.addTagged("x.mp3", "y.mp3");
         fs::permissions(t.music.native("x.mp3"), fs::perms(0444));
       }},
      {"x.mp3 under 128 bytes",
       [](ReleasePlanTest& t) {
         t.music.write("x.mp3", "short");
         t.addRow("x.mp3", "y.mp3");
       }},
      {"FIFO x.mp3",
       [](ReleasePlanTest& t) {
         ASSERT_EQ(::mkfifo(t.music.native("x.mp3").c_str(), 0644), 0);
         t.addRow("x.mp3", "y.mp3");
       }},
  };
  for (const Case& c : cases) {
    if (test::posixOnlyCase(c.what)) continue;
    SCOPED_TRACE(c.what);
    fs::remove_all(music.path());
    fs::create_directory(music.path());
    // Files left outside by an earlier case would otherwise still be there, and the snapshot of
    // this folder should hold just what the current case put in it.
    fs::remove_all(outside.path());
    fs::create_directory(outside.path());
    project = ReleaseProject();
    SetUp();
    program.write("t.qvt", "%NFOSTART%\r\n%TRACK%\r\n");
    addTagged("song01.mp3", "new01.mp3");
    addTagged("song02.mp3", "new02.mp3");
    c.arrange(*this);
    const auto before = snapshot(music.path());
    const auto outsideBefore = snapshot(outside.path());
    // The message boxes add up over the cases, so they are cleared for the check that this run
    // asked nothing.
    boxes.clear();

    try {
      makeRelease(project);
      // Reached only if makeRelease returns normally. ADD_FAILURE records the failure without
      // leaving the test, so the checks below and the remaining cases still run.
      ADD_FAILURE() << "the run started";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kErrorInvalidParameter);
      // rfind from position 0 can match only at the very start, so this checks that the message
      // begins with the heading.
      EXPECT_EQ(std::string(error.what()).rfind("Make Release cannot start:\n", 0), 0u);
    }

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(snapshot(music.path()), before);
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
  }
}

// Every file ends under the name the plan gives it, with a new tag exactly where the
// plan writes one, and the playlist lists the files under those names.
TEST_F(ReleasePlanTest, TheRunDoesWhatThePlanSays) {
  project.createPlaylist = true;
  project.writeNfo = true;
  addTagged("a.mp3", "A new.mp3");
  addTagged("b.mp3", "taken.mp3");
  music.write("taken.mp3", "someone else's");
  music.write("c.mp3", audioOf("c.mp3"));
  addRow("c.mp3", "C new.mp3");
  addTagged("d.mp3", "bad/name.mp3");
  addRow("gone.mp3", "never.mp3");
  addTagged("e.mp3", "e.mp3");
  music.write("!.m3u", "old playlist\r\n");

  // Planned before the run, from the same project and folder. Afterwards the folder has changed,
  // and a plan made then would describe something else.
  const ReleasePlan plan = planRelease(project);
  // The rows give nameTaken, noTag, nameInvalid and oldNameMissing, and none of these keeps the
  // run from starting.
  ASSERT_FALSE(plan.blocked());
  makeRelease(project);

  std::map<std::string, std::string> expected = {{"taken.mp3", "someone else's"}};
  std::string playlist;
  for (const PlannedFile& file : plan.files) {
    // gone.mp3 has a row but no file, so it adds nothing to the folder and has no line in the
    // playlist.
    if (!file.present) continue;
    // The tag is built from the plan's own text, while the 17 is the value the old block already
    // had.
    const std::string tag = file.writesTag ? test::id3Block(file.title, file.artist, file.album,
                                                            file.year, file.comment, 17)
                                           : "";
    // The key is the final name but the bytes are those of the old name, so two files that swapped
    // places would be noticed.
    expected[file.finalName()] =
        file.writesTag ? audioOf(file.oldName) + tag : audioOf(file.oldName);
    playlist += file.finalName() + "\r\n";
  }
  expected["!.m3u"] = playlist;
  // One line for each of the six rows: the NFO also lists gone.mp3, which the playlist leaves out.
  expected["release.nfo"] = "o1\r\no1\r\no1\r\no1\r\no1\r\no1\r\n";
  EXPECT_EQ(snapshot(music.path()), expected);
  // The expected folder is built from the plan, so a mistake in the plan would pass unseen above.
  // These names are written out to check the plan itself.
  EXPECT_EQ(playlist, "A new.mp3\r\nb.mp3\r\nC new.mp3\r\nd.mp3\r\ne.mp3\r\n");
  EXPECT_EQ(project.statusText, "All Done.");
}

// Covers a file with a tag, one without and one too short to have one. With the tags off, none of
// the three differs from the others in how it is treated.
TEST_F(ReleasePlanTest, WithTheTagsOffFilesAreRenamedAndEveryByteKept) {
  project.writeId3 = false;
  addTagged("a.mp3", "x.mp3");
  music.write("b.mp3", audioOf("b.mp3"));
  addRow("b.mp3", "y.mp3");
  music.write("c.mp3", "tiny");  // too short for a tag, which is not looked for
  addRow("c.mp3", "z.mp3");

  makeRelease(project);

  EXPECT_EQ(snapshot(music.path()),
            (std::map<std::string, std::string>{
                {"x.mp3", taggedFile("a.mp3")}, {"y.mp3", audioOf("b.mp3")}, {"z.mp3", "tiny"}}));
}

// Stop ends the run after the current file; the playlist lists every file under the
// name it has then.
TEST_F(ReleasePlanTest, AStoppedRunEndsAfterTheCurrentFile) {
  project.createPlaylist = true;
  for (const char* name : {"a", "b", "c", "d"})
    addTagged(std::string(name) + ".mp3", std::string(name) + "-new.mp3");
  std::vector<std::pair<int, int>> calls;
  project.onProgress = [&](int done, int total) {
    calls.emplace_back(done, total);
    // The callback returns true to go on. It is called after a file is done, so false at 2 still
    // leaves b.mp3 renamed and stops before c.mp3.
    return done < 2;
  };

  makeRelease(project);

  // A table of four rows is planned without a progress call, so the first call already reports a
  // finished file.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
  EXPECT_EQ(project.statusText, "Stopped.");
  const std::string tag = test::id3Block("a-new.mp3", "Artist", "", "1998", "", 17);
  const auto after = snapshot(music.path());
  // The new title and the year 1998 in place of 1990 show that the tag was written again and not
  // just carried along with the rename.
  EXPECT_EQ(after.at("a-new.mp3"), audioOf("a.mp3") + tag);
  EXPECT_EQ(after.at("c.mp3"), taggedFile("c.mp3"));
  EXPECT_EQ(after.at("d.mp3"), taggedFile("d.mp3"));
  EXPECT_EQ(after.at("!.m3u"), "a-new.mp3\r\nb-new.mp3\r\nc.mp3\r\nd.mp3\r\n");
  // Four tracks and the playlist; a temporary file left behind would make it six.
  EXPECT_EQ(after.size(), 5u);
}

// A long table is planned with the window kept alive in between; Stop while planning
// ends Make Release before its question, with every file as it was.
TEST_F(ReleasePlanTest, AStopWhilePlanningAsksNothingAndChangesNothing) {
  // The table has to be long enough for planning to report at least three times, because the
  // callback below stops at the third call.
  constexpr int kFiles = 600;
  for (int i = 1; i <= kFiles; ++i) {
    const std::string name = std::to_string(i);
    addTagged(name + ".mp3", name + "-new.mp3");
  }
  const auto before = snapshot(music.path());
  std::vector<std::pair<int, int>> calls;
  project.onProgress = [&](int done, int total) {
    calls.emplace_back(done, total);
    // The new call is already counted, so the first two calls return true and the third returns
    // false.
    return calls.size() < 3;
  };

  makeRelease(project);

  // Three equal pairs: the count of finished files stays at 0 while planning, and no further call
  // comes after the one that asked to stop.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>(3, {0, kFiles})));
  EXPECT_EQ(project.statusText, "Stopped.");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(snapshot(music.path()), before);
  // No file was changed, so the stopped run leaves nothing to undo.
  EXPECT_FALSE(canUndoRelease(project));
}

// What the plan cannot foresee stops the run there, naming the file and the step; what
// was done stays done and no temporary file is left.
TEST_F(ReleasePlanTest, AFailureAfterPlanningNamesTheFileAndTheStep) {
  project.createPlaylist = true;
  addTagged("01.mp3", "one.mp3");
  addTagged("05.mp3", "five.mp3");
  addTagged("07.mp3", "seven.mp3");
  // The file becomes read-only while the question is open.
  platform::SetMessageBoxHandler([this](const std::string&, const std::string&, unsigned) {
    // The question comes after planning, so the plan saw a writable file and had no reason to
    // block. The change shows up only when the run opens the file to write its tag.
    fs::permissions(music.native("05.mp3"), fs::perms(0444));
    return platform::IDYES;
  });

  try {
    makeRelease(project);
    ADD_FAILURE() << "the run went through";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()), "Make Release stopped at 05.mp3 while writing its tag: " +
                                             errorText(errorCode(ErrorKind::accessDenied)));
  }
  fs::permissions(music.native("05.mp3"), fs::perms(0644));
  const auto after = snapshot(music.path());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) names.push_back(name);
  // 01.mp3 was finished before the failure and 07.mp3 was not reached. There is no playlist
  // although one was asked for, because the run ended before writing it.
  EXPECT_EQ(names, (std::vector<std::string>{"05.mp3", "07.mp3", "one.mp3"}));
  // The failed file keeps its old bytes as well as its old name.
  EXPECT_EQ(after.at("05.mp3"), taggedFile("05.mp3"));
}

}  // namespace
}  // namespace quaverly
