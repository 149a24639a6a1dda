// Make Release over files with ID3v2 tags, and over files without any tag: what the
// plan says it will do, and what the files hold afterwards. TagLib reads the results
// back as a player would.
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "id3/Id3v2Tag.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRun.h"
#include "support/FakeDesktop.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using namespace test;
using Kind = NamingFinding::Kind;

// An APIC body: encoding 0, the MIME type with its end, picture type 3, an empty description, then
// the picture data. The data steps by 13, which is odd, so it runs through all 256 byte values,
// zero included.
std::string pictureFrame(int version) {
  std::string body("\0image/png\0\x03\0", 13);
  for (int i = 0; i < 2000; ++i) body += static_cast<char>(i * 13 + 1);
  return id3v2Frame(version, "APIC", body);
}

// The picture sits between the two text frames, so a new title of another length moves it.
// `padding` decides the route in the tests below: 1500 leaves room to write in place, 0 forces a
// copy.
std::string tagOf(int version, size_t padding) {
  return id3v2Tag(version,
                  id3v2Frame(version, "TIT2", textBody(0, "Old Title")) + pictureFrame(version) +
                      id3v2Frame(version, "TPE1", textBody(0, "Old Artist")),
                  padding);
}

// The last argument, 17, comes back in the blocks expected after a run, so it must survive the
// update. A file that had no tag gets 12 there.
const std::string kV1 = id3Block("Old", "Old", "", "1990", "", 17);

// Holds a source folder, a project that points at it and the exact audio of each added file. A
// test fills the folder and the table, takes a plan from the untouched files, runs the release,
// and then compares the files under their new names with what went in.
class Id3v2ReleaseTest : public ::testing::Test, protected FakeDesktop {
protected:
  void SetUp() override {
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.naming.groupId = "kv98";
    // The new name depends on the track cell alone, so row 1 becomes 01.mp3. The function `after`
    // relies on this pattern.
    project.naming.namePattern = "%track%.mp3";
    project.id3Year = "2026";
    project.id3Comment = "a comment";
  }

  // A file of the folder as `head`, its own audio and `tail`, and its row.
  void add(const std::string& name, const std::string& head, const std::string& tail = kV1) {
    // The name in front makes each file's audio different, so a result that held another file's
    // audio would fail the comparison.
    audio[name] = name + mp3Bytes(4000);
    music.write(name, head + audio[name] + tail);
    // Rows count from 1, so the first file added to an empty table gets track "01".
    const int r = project.tracks.count() + 1;
    // The title has 50 characters and ID3v1 has room for 30, so each row added here brings a
    // tagValueCut finding. The artist has letters outside ASCII to test the text encoding.
    project.tracks.append({name, r < 10 ? "0" + std::to_string(r) : std::to_string(r),
                           "Zoë Ångström", "A title that is much longer than thirty characters",
                           "Club Mix"});
  }

  // The table as one row for the file `name`: track 01, "Artist", "Title".
  void onlyRow(const std::string& name) {
    // The table is replaced, not extended, and the file itself must be written by the caller. The
    // empty Remix cell leaves the album empty in a new ID3v1 block.
    project.tracks = TrackTable();
    project.tracks.append({name, "01", "Artist", "Title", ""});
  }

  // Reads the result by its new name, so it is of use only after a run.
  std::string after(int row) const { return music.read(project.tracks.cell(1, row) + ".mp3"); }

  bool finds(const ReleasePlan& plan, int row, Kind kind) const {
    return std::any_of(plan.findings.begin(), plan.findings.end(),
                       [&](const NamingFinding& f) { return f.row == row && f.kind == kind; });
  }

  TempDir music;
  ReleaseProject project;
  // Keyed by the old file name, which the row still has after the file itself got its new one.
  std::map<std::string, std::string> audio;
};

// Three files cover both routes and both tag versions: room for the longer texts, no room at all,
// and an ID3v2 tag with no ID3v1 block behind it.
TEST_F(Id3v2ReleaseTest, TagsAreUpdatedInPlaceOrThroughACopyAndEveryAudioByteStays) {
  add("padded.mp3", tagOf(3, 1500));
  add("tight.mp3", tagOf(4, 0));
  add("only-v2.mp3", tagOf(3, 1500), "");
  const ReleasePlan plan = planRelease(project);
  EXPECT_EQ(plan.files[0].id3v2, id3v2::Route::inPlace);
  EXPECT_EQ(plan.files[1].id3v2, id3v2::Route::copy);
  EXPECT_EQ(plan.files[2].id3v2, id3v2::Route::inPlace);
  // The ID3v1 tag cuts the title; the ID3v2 tags take it whole.
  for (const NamingFinding& finding : plan.findings) EXPECT_EQ(finding.kind, Kind::tagValueCut);
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");

  const char* names[] = {"padded.mp3", "tight.mp3", "only-v2.mp3"};
  const int versions[] = {3, 4, 3};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(names[row - 1]);
    const std::string bytes = after(row);
    // The length takes in the header, the frames and the padding, so the audio starts exactly at
    // this offset.
    const size_t tagLength = *id3v2::tagLength(bytes);
    const std::string tail =
        row == 3 ? ""
                 : id3Block("A title that is much longer th", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m",
                            "Club Mix", "2026", "a comment", 17)
                       .substr(0, 128);
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
    EXPECT_TRUE(bytes.substr(tagLength, audio[names[row - 1]].size()) == audio[names[row - 1]]);
    // The exact size shows that nothing was added between or after the parts, and that the file
    // without an ID3v1 block did not gain one.
    EXPECT_EQ(bytes.size(), tagLength + audio[names[row - 1]].size() + (row == 3 ? 0 : 128));
    // The search is for the whole frame, header included, in the tag's own version, so the picture
    // must have been carried over unchanged.
    EXPECT_NE(bytes.find(pictureFrame(versions[row - 1])), std::string::npos);

    // The false tells TagLib not to work out audio properties; only the tags matter here.
    TagLib::MPEG::File file(music.native(project.tracks.cell(1, row) + ".mp3").c_str(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->header()->majorVersion(), static_cast<unsigned>(versions[row - 1]));
    EXPECT_EQ(tag->title().to8Bit(true), "A title that is much longer than thirty characters");
    EXPECT_EQ(tag->artist().to8Bit(true), "Zoë Ångström");
    // The album comes from the Remix cell.
    EXPECT_EQ(tag->album().to8Bit(true), "Club Mix");
    EXPECT_EQ(tag->comment().to8Bit(true), "a comment");
    EXPECT_EQ(tag->year(), 2026u);
    EXPECT_EQ(tag->track(), static_cast<unsigned>(row));
  }
  // In place keeps the size; the copy grew the tag.
  EXPECT_EQ(after(1).size(), tagOf(3, 1500).size() + audio["padded.mp3"].size() + 128);
  EXPECT_GT(after(2).size(), tagOf(4, 0).size() + audio["tight.mp3"].size() + 128);
}

// The plan reads the whole tag that a file's first bytes announce, however long, in its
// one look at the file.
TEST_F(Id3v2ReleaseTest, ALongTagIsPlannedWholeAndWrittenAsPlanned) {
  std::string picture("\0image/png\0\x03\0", 13);
  for (int i = 0; i < 40000; ++i) picture += static_cast<char>(i * 7 + 3);
  // The two files differ only in their padding, so the padding alone accounts for the different
  // routes.
  const auto longTag = [&](size_t padding) {
    return id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "Old")) + id3v2Frame(3, "APIC", picture),
                    padding);
  };
  add("padded.mp3", longTag(1500));
  add("tight.mp3", longTag(0));
  const ReleasePlan plan = planRelease(project);
  EXPECT_EQ(plan.files[0].id3v2, id3v2::Route::inPlace);
  EXPECT_EQ(plan.files[1].id3v2, id3v2::Route::copy);
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  // The padding took up the longer texts, so the file is as long as before.
  EXPECT_EQ(after(1).size(), longTag(1500).size() + audio["padded.mp3"].size() + 128);
  for (int row = 1; row <= 2; ++row) {
    const std::string bytes = after(row);
    const size_t length = *id3v2::tagLength(bytes);
    const std::string& kept = audio[row == 1 ? "padded.mp3" : "tight.mp3"];
    EXPECT_TRUE(bytes.substr(length, kept.size()) == kept) << row;
    // The picture is looked for within the tag's length only, so a tag that was cut short would
    // not pass.
    EXPECT_NE(bytes.substr(0, length).find(picture), std::string::npos) << row;
  }
}

// An empty Remix cell and an empty ID3 Comment box ask for nothing: the album, the
// comment and the track total stay as the file had them, byte for byte.
TEST_F(Id3v2ReleaseTest, EmptyFieldsKeepTheirFramesAndTheTrackKeepsItsTotal) {
  // Cleared before planning, because SetUp fills the box and a filled one would replace the file's
  // comment.
  project.id3Comment.clear();
  const std::string album = id3v2Frame(3, "TALB", textBody(0, "The Album"));
  const std::string comment = id3v2Frame(3, "COMM", commentBody("", "the file's own comment"));
  const std::string head =
      id3v2Tag(3,
               id3v2Frame(3, "TIT2", textBody(0, "Old")) + album + pictureFrame(3) + comment +
                   id3v2Frame(3, "TRCK", textBody(0, "1/12")),
               600);
  add("a.mp3", head);
  // Column 4 is Remix; add has filled it with "Club Mix".
  project.tracks.cell(4, 1).clear();
  const ReleasePlan plan = planRelease(project);
  // TALB and COMM are missing from the list because their fields are empty. TPE1 and TYER are in
  // it although the old tag has neither, so the list names added frames as well as changed ones.
  EXPECT_EQ(plan.files[0].id3v2Frames, "TIT2, TPE1, TRCK, TYER");
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");

  const std::string bytes = after(1);
  const std::string tag = bytes.substr(0, *id3v2::tagLength(bytes));
  EXPECT_EQ(tag.size(), head.size());  // written in place
  // Whole frames are searched for, so a changed header would fail as much as a changed text.
  for (const std::string* kept : {&album, &comment}) EXPECT_NE(tag.find(*kept), std::string::npos);
  TagLib::MPEG::File file(music.native("01.mp3").c_str(), false);
  ASSERT_NE(file.ID3v2Tag(), nullptr);
  EXPECT_EQ(file.ID3v2Tag()->album().to8Bit(true), "The Album");
  EXPECT_EQ(file.ID3v2Tag()->comment().to8Bit(true), "the file's own comment");
  // The old "1/12" takes its number from the cell "01" and keeps its total. The frame is read as
  // text because track() would return just the number 1.
  EXPECT_EQ(file.ID3v2Tag()->frameListMap()["TRCK"].front()->toString().to8Bit(true), "01/12");
  EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true),
            "A title that is much longer than thirty characters");
}

// A tag whose size runs into the ID3v1 block: rewriting it would pad over that block.
TEST_F(Id3v2ReleaseTest, ATagThatOverlapsTheId3v1BlockIsKept) {
  // Zeros after the frames read as padding, so the tag seems whole and editable.
  const std::string bare = std::string(200, '\0') + mp3Bytes(3000);
  std::string head = tagOf(3, 0);
  // The size in a tag header leaves out the header's own 10 bytes. The tag therefore claims to end
  // 64 bytes past the audio, in the middle of the 128-byte block.
  const size_t length = head.size() - 10 + bare.size() + 64;  // half into the ID3v1 block
  // Bytes 6 to 9 of the header hold the size, seven bits to a byte. Replacing four bytes with four
  // keeps the length of `head`, on which the sum above rests.
  head.replace(6, 4, synchsafeBytes(static_cast<uint32_t>(length)));
  music.write("over.mp3", head + bare + kV1);
  onlyRow("over.mp3");
  const ReleasePlan plan = planRelease(project);
  EXPECT_EQ(plan.files[0].id3v2, id3v2::Route::kept);
  EXPECT_TRUE(finds(plan, 1, Kind::id3v2Kept));
  // A kept tag is reported but does not hold up the run: the file still gets its new name and a
  // new ID3v1 block.
  EXPECT_FALSE(plan.blocked());
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  const std::string bytes = music.read("01.mp3");
  ASSERT_EQ(bytes.size(), head.size() + bare.size() + 128);
  // All but the last 128 bytes must be as they were, including the header with its overlong size.
  EXPECT_TRUE(bytes.substr(0, bytes.size() - 128) == head + bare);
  EXPECT_EQ(bytes.substr(bytes.size() - 128),
            id3Block("Title", "Artist", "", "2026", "a comment", 17));
}

TEST_F(Id3v2ReleaseTest, TagsThatCannotBeWrittenAndTheOptionOffKeepEveryByteOfTheId3v2Tag) {
  // A version 2.2 frame has a three-letter id and a three-byte size: here TT2 with size 6, for the
  // encoding byte and "Title".
  const std::string v22 = id3v2Tag(2, std::string("TT2\0\0\x06\0Title", 13), 50);
  std::string damaged = tagOf(3, 100);
  // Offset 14 is the 10-byte header plus the 4-letter id, so this is the highest byte of the size.
  damaged[14] = '\x7F';  // the first frame's size: it runs past the end of the tag
  for (const bool option : {true, false}) {
    SCOPED_TRACE(option);
    // A fresh table makes the rows start at 01 again in the second pass, and add writes the three
    // files anew.
    project.tracks = TrackTable();
    project.writeId3v2 = option;
    add("v22.mp3", v22);
    add("damaged.mp3", damaged);
    add("fine.mp3", tagOf(3, 1500));
    const ReleasePlan plan = planRelease(project);
    EXPECT_TRUE(finds(plan, 1, Kind::id3v2Kept));
    EXPECT_TRUE(finds(plan, 2, Kind::id3v2Kept));
    // The third tag can be edited, so it is kept only when the option is off; the first two are
    // kept either way.
    EXPECT_EQ(finds(plan, 3, Kind::id3v2Kept), !option);
    EXPECT_FALSE(plan.blocked());
    makeRelease(project);
    EXPECT_TRUE(after(1).substr(0, v22.size() + 4000) ==
                (v22 + audio["v22.mp3"]).substr(0, v22.size() + 4000));
    EXPECT_EQ(after(1).size(), v22.size() + audio["v22.mp3"].size() + 128);
    // The last 128 bytes are left out because the ID3v1 block is rewritten even where the ID3v2
    // tag is kept.
    EXPECT_TRUE(after(2).substr(0, after(2).size() - 128) == damaged + audio["damaged.mp3"]);
    EXPECT_EQ(after(3).substr(0, tagOf(3, 1500).size()) == tagOf(3, 1500), !option);
    // The second pass produces the same three names, so the results of the first must be gone by
    // then.
    for (int row = 1; row <= 3; ++row)
      std::remove(music.native(project.tracks.cell(1, row) + ".mp3").c_str());
  }
}

// The first case shows that writeId3v2 alone adds nothing to a file without tags; the other two
// show that, once tagging is asked for, it decides whether an ID3v2 tag comes in front of the
// ID3v1 block.
TEST_F(Id3v2ReleaseTest, UntaggedFilesGetTagsOnlyWhenAsked) {
  struct Case {
    bool tagUntagged, writeId3v2;
  } cases[] = {{false, true}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tagUntagged << c.writeId3v2);
    // Each case has a folder of its own, so the 01.mp3 of the case before is not in the way.
    TempDir folder;
    project.sourceFolder = folder.path();
    project.tracks = TrackTable();
    project.tagUntagged = c.tagUntagged;
    project.writeId3v2 = c.writeId3v2;
    const std::string bytes = mp3Bytes(3000);
    folder.write("plain.mp3", bytes);
    onlyRow("plain.mp3");

    const ReleasePlan plan = planRelease(project);
    // The finding appears only when the file will stay without a tag.
    EXPECT_EQ(finds(plan, 1, Kind::noTag), !c.tagUntagged);
    makeRelease(project);
    const std::string result = folder.read("01.mp3");
    if (!c.tagUntagged) {
      EXPECT_TRUE(result == bytes);
      continue;
    }
    // No ID3v2 tag counts as length 0, so the checks below find the audio at the start of the
    // file.
    const size_t head = id3v2::tagLength(result).value_or(0);
    EXPECT_EQ(head > 0, c.writeId3v2);
    EXPECT_TRUE(result.substr(head, bytes.size()) == bytes);
    // The comparison runs to the end of the file, so the block must follow the audio directly with
    // nothing after it.
    EXPECT_EQ(result.substr(head + bytes.size()),
              id3Block("Title", "Artist", "", "2026", "a comment", 12));
    if (c.writeId3v2) {
      TagLib::MPEG::File file(folder.native("01.mp3").c_str(), false);
      ASSERT_NE(file.ID3v2Tag(), nullptr);
      EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
      EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true), "Title");
    }
  }
}

TEST_F(Id3v2ReleaseTest, AFileChangedBetweenThePlanAndTheRunStopsTheRunWithItsName) {
  add("a.mp3", tagOf(3, 1500));
  add("b.mp3", tagOf(3, 1500));
  const ReleasePlan plan = planRelease(project);
  // The audio and the ID3v1 block stay the same; only the tag in front differs from the one that
  // was planned.
  const std::string replaced =
      id3v2Tag(2, std::string("TT2\0\0\x06\0Title", 13)) + audio["b.mp3"] + kV1;
  music.write("b.mp3", replaced);
  RunObserver nobody;
  try {
    runPlan(project, plan, nobody);
    // Reached only when runPlan returns normally, which would otherwise let the test pass without
    // checking the message.
    ADD_FAILURE() << "the run did not stop";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Make Release stopped at b.mp3: it was replaced since Preview; nothing of it was "
              "changed");
  }
  // The message promises that the file was left alone, and this holds it to that. The row before
  // it was already finished and keeps its new name: a stopped run does not undo earlier files.
  EXPECT_TRUE(music.read("b.mp3") == replaced);
  EXPECT_TRUE(music.exists("01.mp3"));
}

}  // namespace
}  // namespace quaverly
