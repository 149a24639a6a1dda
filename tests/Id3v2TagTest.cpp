// The ID3v2 tag as bytes: which tags may be rewritten, and what a rewrite keeps.
// Tags are built byte by byte; TagLib reads the results back as a player would.
#include "id3/Id3v2Tag.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include <gtest/gtest.h>

#include "support/Id3v2Bytes.h"

namespace quaverly {
namespace {

using namespace test;
using id3v2::Tag;

// Checks how ID3v2 tags held in memory are parsed, measured and rendered. A test builds a tag from
// byte helpers, hands it to Tag::parse, renders it for a set of values and a given space, and
// inspects the result in two ways: holds() looks for a whole frame byte by byte, and ReadBack lets
// TagLib decode the same bytes. Parsing comes first, and the const Tag it gives can then be
// rendered repeatedly with other values or another space. A tag that is not editable gives a
// reason through keptBecause() instead. The remaining tests cover tagLength() and freshTag().
const id3v2::Values kValues{"Neue Straße", "Kraków Ensemble", "Remix", "07", "2026", "ripped"};

// An APIC body: encoding 0, the MIME type with its zero, picture type 3 and an empty description
// make 13 bytes. The explicit length is needed because the literal holds zeros.
std::string picture() {
  std::string data = std::string("\0image/png\0\x03\0", 13);
  // The factor 31 is odd, so the bytes run through all 256 values, among them 0xFF (at i = 8, 248
  // + 7) and zero. A reader that stops at a zero or alters 0xFF would be caught.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 31 + 7);
  return data;
}

// A tag as a tagging program leaves it: the values a release sets and frames it must keep.
std::string typicalFrames(int version) {
  // The two COMM frames differ in their description: the one without is replaced by a new comment,
  // the iTunNORM one has to stay. The year frame is TYER in version 2.3 and TDRC in 2.4.
  return id3v2Frame(version, "TIT2", textBody(0, "Old Title")) +
         id3v2Frame(version, "APIC", picture()) +
         id3v2Frame(version, "TPE1", textBody(0, "Old Artist")) +
         id3v2Frame(version, "TXXX",
                    textBody(0, std::string("REPLAYGAIN_TRACK_GAIN\0-6.2 dB", 29))) +
         id3v2Frame(version, "COMM", commentBody("", "old comment")) +
         id3v2Frame(version, "COMM", commentBody("iTunNORM", " 0000031C")) +
         id3v2Frame(version, "PRIV", std::string("owner\0\x01\x02\x03", 9)) +
         id3v2Frame(version, version == 3 ? "TYER" : "TDRC", textBody(0, "1999"));
}

// Opens a rendered tag with TagLib, followed by 4096 filler bytes in place of audio. The last
// constructor argument is false, so TagLib does not look for audio properties in the filler.
struct ReadBack {
  explicit ReadBack(const std::string& tag)
      : bytes(tag + std::string(4096, '\x55')),
        stream(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()))),
        file(&stream, TagLib::ID3v2::FrameFactory::instance(), false) {}
  TagLib::ID3v2::Tag& tag() { return *file.ID3v2Tag(); }
  // Gives the first frame's text as UTF-8. A missing id yields an empty list and so an empty
  // string; use count() to tell a missing frame from an empty one.
  std::string text(const char* id) {
    const auto& frames = tag().frameListMap()[id];
    return frames.isEmpty() ? "" : frames.front()->toString().to8Bit(true);
  }
  int count(const char* id) { return static_cast<int>(tag().frameListMap()[id].size()); }

  // The order of these members matters: they are built in this order and destroyed in reverse, and
  // `file` works through a pointer to `stream`, which therefore has to outlive it.
  std::string bytes;
  TagLib::ByteVectorStream stream;
  TagLib::MPEG::File file;
};

// Compares raw bytes, zeros included. Given a whole frame, it checks id, size, flags and body at
// once, but says nothing about where the frame stands or how often it occurs.
bool holds(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

TEST(Id3v2TagTest, TheRunsValuesReplaceTheirFramesAndEveryOtherFrameKeepsItsBytes) {
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const std::string frames = typicalFrames(version);
    const std::string old = id3v2Tag(version, frames, 2048);
    const Tag tag = Tag::parse(old);
    ASSERT_TRUE(tag.editable()) << tag.keptBecause();

    // The second argument is the space the new tag may fill. With 2048 bytes of padding the new
    // frames fit, so the result has to be exactly as long as the old tag.
    const std::string rendered = tag.render(kValues, old.size());
    EXPECT_EQ(rendered.size(), old.size());  // the padding took the difference
    EXPECT_EQ(rendered[3], static_cast<char>(version));
    EXPECT_TRUE(holds(rendered, id3v2Frame(version, "APIC", picture())));
    EXPECT_TRUE(
        holds(rendered, id3v2Frame(version, "PRIV", std::string("owner\0\x01\x02\x03", 9))));
    EXPECT_TRUE(holds(rendered, id3v2Frame(version, "COMM", commentBody("iTunNORM", " 0000031C"))));

    ReadBack back(rendered);
    EXPECT_EQ(back.tag().header()->majorVersion(), static_cast<unsigned>(version));
    EXPECT_EQ(back.tag().title().to8Bit(true), kValues.title);
    EXPECT_EQ(back.tag().artist().to8Bit(true), kValues.artist);
    EXPECT_EQ(back.tag().album().to8Bit(true), kValues.album);
    // TagLib returns the track as a number, so the written \"07\" arrives here as 7.
    EXPECT_EQ(back.tag().track(), 7u);
    EXPECT_EQ(back.tag().year(), 2026u);
    EXPECT_EQ(back.tag().comment().to8Bit(true), kValues.comment);
    // One COMM is the new comment, the other the described one that was kept. A count of 3 would
    // mean the old comment survived beside the new one.
    EXPECT_EQ(back.count("COMM"), 2);
    EXPECT_EQ(back.count("TIT2"), 1);
    const auto* art = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(
        back.tag().frameListMap()["APIC"].front());
    ASSERT_NE(art, nullptr);
    // TagLib strips the 13 bytes in front of the image data, which leaves the 3000 bytes of the
    // loop in picture().
    EXPECT_EQ(art->picture().size(), 3000u);
  }
}

TEST(Id3v2TagTest, FullUnicodeValuesAreWrittenUncut) {
  // The title passes the 30 characters of an ID3v1 field, and its last character lies beyond
  // U+FFFF, so UTF-16 needs a surrogate pair for it. Album and year are empty on purpose.
  const id3v2::Values wide{"東京の夜 — a title far longer than thirty characters 🎵",
                           "Ørjan Łukasz",
                           "",
                           "12",
                           "",
                           "ünïcödé"};
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const std::string old = id3v2Tag(version, id3v2Frame(version, "TIT2", textBody(0, "x")), 64);
    const std::string rendered = Tag::parse(old).render(wide, old.size());
    ReadBack back(rendered);
    EXPECT_EQ(back.tag().title().to8Bit(true), wide.title);
    EXPECT_EQ(back.tag().artist().to8Bit(true), wide.artist);
    EXPECT_EQ(back.tag().comment().to8Bit(true), wide.comment);
    EXPECT_EQ(back.count("TALB"), 0);  // an empty value writes no frame
    // Version 2.3 knows no UTF-8: its text goes as UTF-16.
    const size_t title = rendered.find("TIT2");
    // A frame header takes ten bytes: four of id, four of size, two of flags. Offset 10 is
    // therefore the first body byte, which names the text encoding: 1 for UTF-16 with a byte order
    // mark, 3 for UTF-8.
    EXPECT_EQ(rendered[title + 10], version == 3 ? '\x01' : '\x03');
  }
}

// The plan measures each new tag and the run renders it: were they to differ, a tag
// planned in place would go through a copy, or the other way round. The cases follow
// one another, as the files of a run do, and each must read back as its own.
TEST(Id3v2TagTest, TheMeasuredLengthIsTheRenderedOneAndEachValueReadsBack) {
  // With its encoding byte the body has 301 bytes. Version 2.4 writes that synchsafe as 0x02 0x2D
  // (2 * 128 + 45), version 2.3 as 0x01 0x2D (256 + 45).
  const std::string longTitle(300, 'L');  // a frame size past one byte of seven bits
  struct Case {
    const char* name;
    // What goes in and what parse() gives back can differ: the track loses its leading zero
    // (\"07\" becomes \"7\"), and bytes that are not valid UTF-8 are taken as ISO 8859-1, so a
    // lone 0xC3 returns as U+00C3, in UTF-8 0xC3 0x83.
    id3v2::Values values, readBack;
    char titleEncoding;  // in version 2.3; 2.4 always says UTF-8
  } cases[] = {
      {"ISO 8859-1", kValues, {kValues.title, kValues.artist, "Remix", "7", "2026", "ripped"}, 0},
      {"beyond ISO 8859-1",
       {"東京 🎵", "Ørjan", "", "2", "", "€"},
       {"東京 🎵", "Ørjan", "", "2", "", "€"},
       1},
      {"not UTF-8, so ISO 8859-1",
       {"Caf\xE9", "\xC3", "", "3", "2001", "x\xFF"},
       {"Caf\xC3\xA9", "\xC3\x83", "", "3", "2001", "x\xC3\xBF"},
       0},
      {"long", {longTitle, "A", "B", "4", "1999", "c"}, {longTitle, "A", "B", "4", "1999", "c"}, 0},
      {"ISO 8859-1 again",
       kValues,
       {kValues.title, kValues.artist, "Remix", "7", "2026", "ripped"},
       0},
  };
  for (const int version : {3, 4}) {
    const std::string old = id3v2Tag(version, id3v2Frame(version, "APIC", picture()));
    const Tag tag = Tag::parse(old);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(version) + ", " + c.name);
      // Nothing fits into a space of 0, so this render grows and ends in kGrowPadding zeros.
      // Taking those off leaves the exact length of header and frames, the smallest space that
      // still fits.
      const size_t fits = tag.render(c.values, 0).size() - id3v2::kGrowPadding;
      // These are the two sides of the limit: at `fits` the tag has no padding at all, and one
      // byte less forces it to grow. An error of one byte in the measuring shows here.
      for (const size_t space : {fits, fits - 1})
        EXPECT_EQ(tag.renderedLength(c.values, space), tag.render(c.values, space).size());
      const std::string rendered = tag.render(c.values, fits);
      EXPECT_EQ(rendered.size(), fits);

      const id3v2::Values back = Tag::parse(rendered).values();
      EXPECT_EQ(back.title, c.readBack.title);
      EXPECT_EQ(back.artist, c.readBack.artist);
      EXPECT_EQ(back.album, c.readBack.album);
      EXPECT_EQ(back.track, c.readBack.track);
      EXPECT_EQ(back.year, c.readBack.year);
      EXPECT_EQ(back.comment, c.readBack.comment);
      EXPECT_EQ(rendered[rendered.find("TIT2") + 10], version == 3 ? c.titleEncoding : '\x03');
      ReadBack player(rendered);
      // The old tag holds a picture only, so this COMM is newly written. It needs a language code
      // and an empty description, which marks it as the general comment.
      ASSERT_EQ(player.count("COMM"), 1);
      const auto* comment =
          dynamic_cast<TagLib::ID3v2::CommentsFrame*>(player.tag().frameListMap()["COMM"].front());
      ASSERT_NE(comment, nullptr);
      EXPECT_EQ(comment->language(), TagLib::ByteVector("eng"));
      EXPECT_TRUE(comment->description().isEmpty());
    }
  }
}

// What the user left empty is no instruction to delete: its frame stays as it was.
TEST(Id3v2TagTest, AnEmptyValueKeepsItsFrameByteForByte) {
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const std::string album = id3v2Frame(version, "TALB", textBody(0, "The Album"));
    const std::string comment = id3v2Frame(version, "COMM", commentBody("", "old comment"));
    const std::string year =
        id3v2Frame(version, version == 3 ? "TYER" : "TDRC", textBody(0, "1999"));
    const std::string described = id3v2Frame(version, "COMM", commentBody("iTunNORM", " 31C"));
    const std::string old =
        id3v2Tag(version,
                 id3v2Frame(version, "TIT2", textBody(0, "Old")) + album + comment + described +
                     year + id3v2Frame(version, "TRCK", textBody(0, "1/12")),
                 512);
    const Tag tag = Tag::parse(old);
    // Album, year and comment are empty while the old tag has a frame for each. TPE1 is the
    // opposite case: a value without an old frame, which is added.
    const id3v2::Values empty{"New Title", "New Artist", "", "03", "", ""};
    const std::string rendered = tag.render(empty, old.size());
    for (const std::string* kept : {&album, &comment, &year, &described})
      EXPECT_TRUE(holds(rendered, *kept));
    // framesSet() names the frames that a render with the same values writes, so the added TPE1 is
    // listed and the kept TALB, TYER or TDRC and COMM are not.
    EXPECT_EQ(tag.framesSet(empty), "TIT2, TPE1, TRCK");

    ReadBack back(rendered);
    EXPECT_EQ(back.tag().title().to8Bit(true), "New Title");
    EXPECT_EQ(back.tag().album().to8Bit(true), "The Album");
    EXPECT_EQ(back.tag().comment().to8Bit(true), "old comment");
    EXPECT_EQ(back.tag().year(), 1999u);
    // The new number is joined to the total of the old frame: \"03\" and \"1/12\" give \"03/12\".
    EXPECT_EQ(back.text("TRCK"), "03/12");
    EXPECT_EQ(back.count("COMM"), 2);

    // Given a comment, only the one without a description is the release's.
    const std::string withComment = tag.render(kValues, old.size());
    EXPECT_FALSE(holds(withComment, comment));
    EXPECT_TRUE(holds(withComment, described));
    EXPECT_EQ(tag.framesSet(kValues), std::string("TIT2, TPE1, TALB, TRCK, ") +
                                          (version == 3 ? "TYER" : "TDRC") + ", COMM");
  }
}

TEST(Id3v2TagTest, TheTrackKeepsTheTotalOfTheOldFrame) {
  // The total is the number after the slash of the old text. Without one, no slash is written, so
  // \"7/\" gives \"07\". The old text is decoded first, whatever its encoding, and a closing zero
  // is not part of the total. The UTF-16 literal is split because \"\\xFE1\" would be read as one
  // hex escape.
  struct Case {
    const char* name;
    std::string body;
    const char* written;
  } cases[] = {
      {"no total", textBody(0, "3"), "07"},
      {"a total", textBody(0, "03/12"), "07/12"},
      {"no numbers", textBody(0, "x/y"), "07"},
      {"an empty total", textBody(0, "7/"), "07"},
      {"UTF-16",
       textBody(1, std::string("\xFF\xFE"
                               "1\0/\0"
                               "9\0",
                               8)),
       "07/9"},
      {"a terminating zero", textBody(3, std::string("2/10\0", 5)), "07/10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = id3v2Tag(4, id3v2Frame(4, "TRCK", c.body), 64);
    const std::string rendered = Tag::parse(old).render(kValues, old.size());
    EXPECT_EQ(ReadBack(rendered).text("TRCK"), c.written);
  }
}

// Some writers store a 2.4 frame size as a plain integer. The size that ends on the next
// frame, on the padding or on the tag's end is the one meant; the other would drop the
// rest of the frame and every frame after it.
TEST(Id3v2TagTest, AVersionTwoPointFourFrameSizeIsReadTheWayThatEndsOnABoundary) {
  // 300 bytes: synchsafe 0x00 0x00 0x02 0x2C reads as 300, as a plain integer 300 is
  // 0x00 0x00 0x01 0x2C, which read as synchsafe is 172 and lands inside the picture.
  std::string art("\0image/png\0\x03\0", 13);
  while (art.size() < 300) art += static_cast<char>(art.size() % 3 == 0 ? 0 : art.size());
  // The frame is put together by hand because id3v2Frame() writes a version 2.4 size synchsafe.
  // Read wrongly as 172, the frame would end before picture byte 0xAC, which starts neither a
  // frame id nor padding.
  const std::string plainFrame = "APIC" + bigEndianBytes(300) + std::string(2, '\0') + art;
  const std::string title = id3v2Frame(4, "TIT2", textBody(3, "Title"));
  struct Case {
    const char* name;
    std::string frames;
    size_t padding;
  } cases[] = {
      {"a frame follows", plainFrame + title, 0},
      {"padding follows", title + plainFrame, 100},
      {"the tag ends", title + plainFrame, 0},
      {"written synchsafe", title + id3v2Frame(4, "APIC", art), 100},
  };
  // In the last case the plain reading is the wrong one: the synchsafe bytes 0x02 0x2C would mean
  // 556, more than the 300 bytes of body and 100 of padding that are left in the tag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = id3v2Tag(4, c.frames, c.padding);
    const Tag tag = Tag::parse(old);
    ASSERT_TRUE(tag.editable()) << tag.keptBecause();
    // Where the title follows the picture, it is found only if the picture's size was read
    // correctly.
    EXPECT_EQ(tag.values().title, "Title");
    const std::string rendered = tag.render(kValues, old.size() + 100);
    // The picture is kept whole, its size now written as version 2.4 says.
    EXPECT_TRUE(holds(rendered, id3v2Frame(4, "APIC", art)));
    ReadBack back(rendered);
    ASSERT_EQ(back.count("APIC"), 1);
    const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(
        back.tag().frameListMap()["APIC"].front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().size(), art.size() - 13);
  }

  // Neither reading ends on a boundary: the tag is damaged and keeps its bytes.
  std::string damaged = plainFrame + title;
  // The size field follows the four-byte id. A plain 250 ends 50 bytes before the real end of the
  // picture, and its byte 0xFA has the top bit set, which a synchsafe byte cannot have.
  damaged.replace(4, 4, bigEndianBytes(250));
  EXPECT_FALSE(Tag::parse(id3v2Tag(4, damaged, 10)).editable());
}

TEST(Id3v2TagTest, DuplicateFramesOfTheRunsValuesBecomeOne) {
  const std::string frames =
      id3v2Frame(3, "TIT2", textBody(0, "one")) + id3v2Frame(3, "TIT2", textBody(0, "two")) +
      id3v2Frame(3, "TPE2", textBody(0, "band")) + id3v2Frame(3, "TPE2", textBody(0, "band again"));
  // Both old TIT2 frames give way to one new frame, so neither \"one\" nor \"two\" is left for a
  // player to pick up.
  const std::string rendered = Tag::parse(id3v2Tag(3, frames, 100)).render(kValues, 0);
  ReadBack back(rendered);
  EXPECT_EQ(back.count("TIT2"), 1);
  EXPECT_EQ(back.count("TPE2"), 2);  // not one of the run's frames: left alone
}

TEST(Id3v2TagTest, ATagThatDoesNotFitGrowsWithRoomToSpare) {
  const std::string old = id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "x")));
  // The old tag has no padding, and the new values add frames, so its own length cannot be enough.
  const std::string rendered = Tag::parse(old).render(kValues, old.size());
  EXPECT_GT(rendered.size(), old.size());
  EXPECT_EQ(rendered.substr(rendered.size() - id3v2::kGrowPadding),
            std::string(id3v2::kGrowPadding, '\0'));
  // The length in the header has to count the new padding too; otherwise a reader would take the
  // zeros for the start of the audio.
  EXPECT_EQ(*id3v2::tagLength(rendered), rendered.size());
}

TEST(Id3v2TagTest, UnsynchronisationExtendedHeaderAndFooterAreUndoneOnRewrite) {
  // Version 2.3, unsynchronised as a whole: every 0xFF gets a 0x00 after it.
  std::string body = std::string("\0image/jpeg\0\x03\0", 14) + "\xFF\xD8\xFF\xE0 jpeg";
  // The frame size is set before the zeros go in, so it counts the 23 original body bytes,
  // although the body takes 25 in the unsynchronised tag. A parser has to remove the zeros before
  // it walks the frames.
  std::string synced = id3v2Frame(3, "APIC", body);
  std::string unsynced;
  for (const char c : synced) {
    unsynced += c;
    if (c == '\xFF') unsynced += '\0';
  }
  // In version 2.3 the extended header's size leaves out its own four bytes: 6 stands for the six
  // that follow. In 2.4 the size includes itself, so there 6 means four size bytes and two more.
  const std::string extended = bigEndianBytes(6) + std::string(6, '\0');
  struct Case {
    const char* name;
    std::string tag;
  } cases[] = {
      {"unsynchronised 2.3", id3v2Tag(3, unsynced, 40, 0x80)},
      {"extended header 2.3", id3v2Tag(3, extended + synced, 40, 0x40)},
      {"extended header 2.4", id3v2Tag(4,
                                       synchsafeBytes(6) + std::string("\x01\0", 2) +
                                           id3v2Frame(4, "TIT2", textBody(3, "t")),
                                       40, 0x40)},
      {"footer 2.4", id3v2Tag(4, id3v2Frame(4, "TIT2", textBody(3, "t")), 0, 0, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tag tag = Tag::parse(c.tag);
    ASSERT_TRUE(tag.editable()) << tag.keptBecause();
    const std::string rendered = tag.render(kValues, c.tag.size() + 200);
    // Byte 5 holds the header flags. The mask 0xD0 joins 0x80 for unsynchronisation, 0x40 for the
    // extended header and 0x10 for the footer.
    EXPECT_EQ(rendered[5] & 0xD0, 0);  // no unsynchronisation, extended header or footer
    ReadBack back(rendered);
    EXPECT_EQ(back.tag().title().to8Bit(true), kValues.title);
    // Only the version 2.3 cases carry the picture. It has to appear in its original form, without
    // the zeros put in after each 0xFF.
    if (c.tag[3] == 3) {
      EXPECT_TRUE(holds(rendered, synced));
    }
  }
}

TEST(Id3v2TagTest, TagsThatCannotBeRewrittenSafelyAreKept) {
  const std::string title = id3v2Frame(3, "TIT2", textBody(0, "Title"));
  std::string badSize = id3v2Tag(3, title);
  // Bytes 6 to 9 are the synchsafe size, where the top bit of each byte must be clear. This sets
  // one of them.
  badSize[7] = '\x80';
  std::string tooLong = id3v2Tag(3, title);
  // The header now promises three bytes more than there are.
  tooLong.resize(tooLong.size() - 3);
  std::string oversizedFrame = title;
  // A version 2.3 size is a plain integer, so there is no second reading that could save the
  // frame.
  oversizedFrame.replace(4, 4, bigEndianBytes(500));
  struct Case {
    const char* name;
    std::string tag;
  } cases[] = {
      {"version 2.2", id3v2Tag(2, std::string("TT2\0\0\x06\0Title", 13))},
      {"version 5", id3v2Tag(5, title)},
      {"damaged size field", badSize},
      {"size past the end", tooLong},
      {"frame larger than the tag", id3v2Tag(3, oversizedFrame, 20)},
      {"damaged frame id", id3v2Tag(3, "ti!2" + title.substr(4))},
      {"unknown flag", id3v2Tag(3, title, 0, 0x01)},
      {"damaged extended header", id3v2Tag(3, bigEndianBytes(900) + title, 0, 0x40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tag tag = Tag::parse(c.tag);
    EXPECT_FALSE(tag.editable());
    // A refusal always comes with a reason.
    EXPECT_FALSE(tag.keptBecause().empty());
  }
}

TEST(Id3v2TagTest, ValuesAreReadInEveryTextEncoding) {
  // Encodings 2 and 3 came with version 2.4, hence the version in each row. Each body spells the
  // same word, and values() returns it as UTF-8 whatever the source.
  struct Case {
    const char* name;
    int version;
    std::string body;
  } cases[] = {
      {"ISO 8859-1", 3, textBody(0, "Caf\xE9")},
      {"UTF-16 little endian with BOM", 3,
       textBody(1, std::string("\xFF\xFE"
                               "C\0a\0f\0\xE9\0",
                               10))},
      {"UTF-16 big endian with BOM", 3, textBody(1, std::string("\xFE\xFF\0C\0a\0f\0\xE9", 10))},
      {"UTF-16BE", 4, textBody(2, std::string("\0C\0a\0f\0\xE9", 8))},
      {"UTF-8", 4, textBody(3, "Caf\xC3\xA9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = id3v2Tag(
        c.version,
        id3v2Frame(c.version, "TIT2", c.body) + id3v2Frame(c.version, "TRCK", textBody(0, "3/12")),
        10);
    const id3v2::Values values = Tag::parse(tag).values();
    EXPECT_EQ(values.title, "Caf\xC3\xA9");
    // values() gives the track number alone; the total after the slash stays out of it.
    EXPECT_EQ(values.track, "3");
  }
}

TEST(Id3v2TagTest, TheLengthComesFromTheHeader) {
  // The last two size bytes are synchsafe: 0x02 0x01 is 2 * 128 + 1 = 257, and the ten header
  // bytes are not counted in it. The view needs its explicit length because of the zeros.
  EXPECT_EQ(id3v2::tagLength(std::string_view("ID3\x03\0\0\0\0\x02\x01", 10)), 10u + 257u);
  // The size field leaves out the footer as well, so header, five bytes of padding and footer make
  // 25.
  EXPECT_EQ(id3v2::tagLength(id3v2Tag(4, "", 5, 0, true)), 10u + 5u + 10u);
  EXPECT_FALSE(id3v2::tagLength("ID3\x03"));
  EXPECT_FALSE(id3v2::tagLength("RIFF\x03\0\0\0\0\x02"));
}

TEST(Id3v2TagTest, AFreshTagIsVersionTwoPointThree) {
  const std::string tag = id3v2::freshTag(kValues);
  EXPECT_EQ(tag[3], '\x03');
  ReadBack back(tag);
  EXPECT_EQ(back.tag().title().to8Bit(true), kValues.title);
  EXPECT_EQ(back.tag().year(), 2026u);
  // The year goes into TYER, the frame of version 2.3, and as plain digits it is written with
  // encoding 0.
  EXPECT_TRUE(holds(tag, id3v2Frame(3, "TYER", textBody(0, "2026"))));
}

}  // namespace
}  // namespace quaverly
