// Filling the track table from the files' own tags and from their names, over a small
// folder of files built byte by byte.
#include "actions/FillRows.h"

#include <gtest/gtest.h>

#include "project/ReleaseProject.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using namespace test;

// Rows are numbered from 1 in the order of the add calls, and the files lie in the folder that the
// project has as its source.
class TagImportTest : public ::testing::Test {
protected:
  void SetUp() override { project.sourceFolder = music.path(); }

  // Empty bytes add a row without a file, for missing files and for tests that use names alone.
  // The row starts with 99, Artist, Title and no remix, so a cell that was not filled can be told
  // from one that was.
  void add(const std::string& name, const std::string& bytes) {
    if (!bytes.empty()) music.write(name, bytes);
    project.tracks.append({name, "99", "Artist", "Title", ""});
  }
  TrackRow row(int r) const { return project.tracks.row(r); }

  TempDir music;
  ReleaseProject project;
};

TEST_F(TagImportTest, RowsTakeTrackArtistAndTitleFromTheTagsId3v2First) {
  const std::string v2 = id3v2Tag(4,
                                  id3v2Frame(4, "TIT2", textBody(3, "Nuit d\xC3\xA9t\xC3\xA9")) +
                                      id3v2Frame(4, "TPE1", textBody(3, "Ch\xC5\x93ur")) +
                                      id3v2Frame(4, "TRCK", textBody(0, "3/12")),
                                  40);
  std::string v11 = id3Block("Caf\xE9 Song", "V1 Artist", "", "1999", "", 5);
  // A zero at byte 125 marks byte 126 as the track number, as ID3v1.1 has it; here 7, which the
  // table shows as 07.
  v11[125] = '\0';
  v11[126] = 7;
  std::string bigPicture(40000, '\x11');
  // The length 13 is given because the frame body holds zero bytes, at which a plain C string
  // would end. The picture stands before the title, so the reader has to get past its 40000 bytes.
  const std::string withPicture =
      id3v2Tag(3, id3v2Frame(3, "APIC", std::string("\0image/png\0\x03\0", 13) + bigPicture) +
                      id3v2Frame(3, "TIT2", textBody(0, "Behind a picture")));
  add("both.mp3", v2 + mp3Bytes(500, id3Block("Other", "Other", "", "", "", 1)));
  add("v1.mp3", mp3Bytes(500, v11));
  add("big.mp3", withPicture + mp3Bytes(500));
  add("none.mp3", mp3Bytes(500));
  add("missing.mp3", "");
  add("v22.mp3", id3v2Tag(2, std::string("TT2\0\0\x06\0Title", 13)) +
                     mp3Bytes(500, id3Block("From v1", "", "", "", "", 1)));

  // Rows 1, 2, 3 and 6 change. Row 4 has no tag and row 5 no file; row 6 takes its title from the
  // ID3v1 tag, since its ID3v2.2 tag is not used.
  EXPECT_EQ(fillFromTags(project), 4);
  EXPECT_EQ(row(1).number, "03");
  EXPECT_EQ(row(1).artist, "Ch\xC5\x93ur");
  EXPECT_EQ(row(1).title, "Nuit d\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(row(2).number, "07");
  EXPECT_EQ(row(2).artist, "V1 Artist");
  EXPECT_EQ(row(2).title, "Caf\xC3\xA9 Song");  // ISO 8859-1 decoded
  EXPECT_EQ(row(3).title, "Behind a picture");
  EXPECT_EQ(row(3).artist, "Artist");  // the tag has none: the cell stays
  EXPECT_EQ(row(4).title, "Title");
  EXPECT_EQ(row(5).title, "Title");
  EXPECT_EQ(row(6).title, "From v1");
  EXPECT_EQ(fillFromTags(project), 0);  // nothing left to change
}

// Common writers pad ID3v1 fields with zeros: each field is read up to its own zero.
// A value the ID3v2 tag lacks comes from the ID3v1 tag; the album fills the remix.
TEST_F(TagImportTest, EachValueComesFromTheId3v2TagElseFromTheId3v1Tag) {
  const std::string zeroPadded = id3Block("V1 Title", "V1 Artist", "V1 Mix", "1999", "", 5, '\0');
  const std::string v2 = id3v2Tag(
      3,
      id3v2Frame(3, "TIT2", textBody(0, "V2 Title")) + id3v2Frame(3, "TALB", textBody(0, "V2 Mix")),
      40);
  // All 128 bytes are 0xFF but for the marker, while short.mp3 below is 127 bytes, one too few for
  // an ID3v1 block.
  std::string ones(128, '\xFF');
  ones.replace(0, 3, "TAG");
  add("v1.mp3", mp3Bytes(500, zeroPadded));
  add("v2.mp3", v2 + mp3Bytes(500));
  add("both.mp3", v2 + mp3Bytes(500, zeroPadded));
  add("short.mp3", std::string(127, 'T'));
  add("ones.mp3", mp3Bytes(500, ones));

  EXPECT_EQ(fillFromTags(project), 4);
  struct Expected {
    const char *artist, *title, *remix;
  } expected[] = {
      {"V1 Artist", "V1 Title", "V1 Mix"},
      {"Artist", "V2 Title", "V2 Mix"},
      {"V1 Artist", "V2 Title", "V2 Mix"},
      {"Artist", "Title", ""},
  };
  // Row 2 keeps the preset artist, as its tag has only a title and an album; row 3 fills that gap
  // from ID3v1.
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(row(r).artist, expected[r - 1].artist);
    EXPECT_EQ(row(r).title, expected[r - 1].title);
    EXPECT_EQ(row(r).remix, expected[r - 1].remix);
  }
  // A block of 0xFF bytes after the marker reads as ISO 8859-1, as any reader shows it.
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "\xC3\xBF";
  EXPECT_EQ(row(5).title, thirty);
}

TEST_F(TagImportTest, NamesAreReadByThePattern) {
  // A name fits when each placeholder finds text it can take: A1 is no track number, and an artist
  // may not be empty. The title at the end takes the rest, so it may itself hold " - ". The
  // extension is left out when the pattern has none. A value the pattern lacks keeps its cell,
  // such as 99 in the second case.
  struct Case {
    const char* pattern;
    const char* name;
    bool fits;
    TrackRow expected;  // oldName unused
  } cases[] = {
      {"%track% - %artist% - %title%",
       "1 - Daft Ones - One More - Time.mp3",
       true,
       {"", "01", "Daft Ones", "One More - Time", ""}},
      {"%artist% - %title%", "Zoë - Ça va.MP3", true, {"", "99", "Zoë", "Ça va", ""}},
      {"%track%. %title%", "07. Intro.mp3", true, {"", "07", "Artist", "Intro", ""}},
      {"%track%. %title%", "Intro.mp3", false, {}},
      {"%track%_%artist%_-_%title%__%remix%.mp3",
       "02_a_-_b__club.mp3",
       true,
       {"", "02", "a", "b", "club"}},
      {"%track% - %title%", "A1 - Side A.mp3", false, {}},
      {"%artist% - %title%", " - x.mp3", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project.tracks = TrackTable();
    add(c.name, "");
    EXPECT_EQ(fillFromNames(project, c.pattern), c.fits ? 1 : 0);
    if (!c.fits) {
      EXPECT_EQ(row(1).title, "Title");
      continue;
    }
    EXPECT_EQ(row(1).number, c.expected.number);
    EXPECT_EQ(row(1).artist, c.expected.artist);
    EXPECT_EQ(row(1).title, c.expected.title);
    EXPECT_EQ(row(1).remix, c.expected.remix);
  }
}

TEST_F(TagImportTest, OnlyRowsThatChangeAreCounted) {
  add("01 - Artist - Title.mp3", "");
  add("02 - New - Name.mp3", "");
  // Row 1 now holds what its name says, 01, Artist and Title, so filling it changes nothing and
  // only row 2 counts.
  project.tracks.cell(1, 1) = "01";
  EXPECT_EQ(fillFromNames(project, "%track% - %artist% - %title%"), 1);
  EXPECT_EQ(row(2).artist, "New");
}

}  // namespace
}  // namespace quaverly
