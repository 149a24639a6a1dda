/*
 * The tests drive TMP3Info against real files in a temporary folder. Assigning a filename reads
 * the 128-byte block at the end of the file, the setters change the values held in memory, and
 * Save writes them back over that block, which the tests then compare byte by byte. Failures take
 * two routes: a missing file or wrong marker ends up in Valid, Error and the onError callback,
 * while file system failures come out as IoError. The fixture shares one TMP3Info, one folder and
 * one list of reports, so the order of assignments, callbacks and clearing within a test matters.
 */
#include "id3/MP3Info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "support/Portable.h"

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "platform/IoError.h"
#include "support/Mp3Bytes.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::id3Block;
using test::mp3Bytes;

// The first two texts come from assigning a filename, the third from Save. They are compared in
// full, down to the backquote and the blank before the exclamation mark.
const std::string kMissingFile = "File doesn`t exist !";
const std::string kWrongFormat = "Wrong file format !";
const std::string kNotValid = "File doesn`t exist or is not valid !";

// Needs at least 128 bytes: for less, the unsigned subtraction wraps round and substr throws
// std::out_of_range.
std::string lastBlock(const std::string& bytes) {
  return bytes.substr(bytes.size() - 128);
}

// What the host sees at the moment onError is called.
struct Report {
  // Both values are copied during the callback, so a report still shows that moment after info has
  // moved on.
  bool valid;
  std::string error;
  bool operator==(const Report&) const = default;
  // GoogleTest uses this operator to print a report when a comparison fails.
  friend std::ostream& operator<<(std::ostream& out, const Report& report) {
    return out << (report.valid ? "valid, \"" : "not valid, \"") << report.error << '"';
  }
};
using Reports = std::vector<Report>;

class Mp3Info : public ::testing::Test {
protected:
  // Writes an MP3 file of `audioBytes` bytes of audio followed by `block`, and gives
  // back its path in the program's own form.
  std::string writeMp3(const std::string& name, const std::string& block,
                       size_t audioBytes = 1000) {
    dir.write(name, mp3Bytes(audioBytes, block));
    return dir.file(name);
  }

  // Only errors after this call are recorded, so a test whose setup fails on purpose calls it
  // after the setup.
  void recordErrors() {
    info.setOnError([this](TMP3Info& sender) {
      EXPECT_EQ(&sender, &info);
      reports.push_back({sender.Valid(), sender.Error()});
    });
  }

  // Members are destroyed in reverse order, so info releases whatever file it holds before the
  // destructor of dir runs.
  test::TempDir dir;
  TMP3Info info;
  Reports reports;
};

TEST_F(Mp3Info, StartsEmptyWithGenreOther) {
  // The number starts at 12, the index of "Other", but the name stays empty until a file has been
  // read.
  EXPECT_EQ(info.GenreID(), 12);
  EXPECT_EQ(info.Genre(), "");
  EXPECT_FALSE(info.Valid());
  EXPECT_EQ(info.Error(), "");
  EXPECT_EQ(info.Title(), "");
}

TEST_F(Mp3Info, GenreNamesRunWithoutGap) {
  EXPECT_STREQ(GenreNames[0], "Blues");
  EXPECT_STREQ(GenreNames[12], "Other");
  EXPECT_STREQ(GenreNames[83], "Swing");
  EXPECT_STREQ(GenreNames[84], "Bebob");
  EXPECT_STREQ(GenreNames[114], "Folklore");
}

TEST_F(Mp3Info, ReadingCutsTextAtFirstZeroAndStripsTrailingSpaces) {
  const std::string comment30(30, 'c');
  // The marker takes bytes 0-2, title, artist and album 30 bytes each from 3, 33 and 63, the year
  // 93-96, the comment 97-126 and the genre 127. The 28 letters therefore end at byte 124, and the
  // zero and the 7 land in the last two bytes of the comment.
  std::string trackNumber = id3Block("T", "A", "", "", std::string(28, 'n'), 5);
  trackNumber[125] = '\0';
  trackNumber[126] = 7;
  std::string zeroInTitle = id3Block("Ab", "Artist", "Album", "1999", "Comment", 17);
  // Byte 5 is the third character of the title, right after "Ab". The first zero ends the text of
  // the whole block, not just of its field, so artist, album, year and comment are expected empty
  // although the block holds them. The genre byte is still read.
  zeroInTitle[5] = '\0';

  struct Case {
    const char* what;
    std::string block;
    std::string title, artist, album, year, comment;
    int genreId;
    const char* genre;
  };
  // Only trailing spaces go: leading ones and tabs stay, so "\tc\t " gives "\tc\t". Genre numbers
  // up to 114 have a name; from 115 on, both number and name fall back to 12, "Other".
  const Case cases[] = {
      {"spaces on both sides", id3Block("  Lead", " x  ", "   ", "98 ", "\tc\t ", 3), "  Lead",
       " x", "", "98", "\tc\t", 3, "Dance"},
      {"fields filled with zeros", id3Block("Song", "", "", "", "", 17, '\0'), "Song", "", "", "",
       "", 17, "Rock"},
      {"zero inside the title", zeroInTitle, "Ab", "", "", "", "", 17, "Rock"},
      {"track number after a zero at byte 125", trackNumber, "T", "A", "", "", std::string(28, 'n'),
       5, "Funk"},
      {"genre 0 ends the text after the comment", id3Block("T", "", "", "", comment30, 0), "T", "",
       "", "", comment30, 0, "Blues"},
      {"genre 114", id3Block("T", "", "", "", "", 114), "T", "", "", "", "", 114, "Folklore"},
      {"genre 115 is unknown", id3Block("T", "", "", "", "", 115), "T", "", "", "", "", 12,
       "Other"},
      {"genre 255 is unknown", id3Block("T", "", "", "", "", 255), "T", "", "", "", "", 12,
       "Other"},
      {"full-width fields",
       id3Block(std::string(30, 't'), std::string(30, 'a'), std::string(30, 'b'), "2024", comment30,
                1),
       std::string(30, 't'), std::string(30, 'a'), std::string(30, 'b'), "2024", comment30, 1,
       "Classic Rock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same object reads every case, so a field that a reading failed to replace would show the
    // value of the case before.
    info.setFilename(writeMp3("song.mp3", c.block));
    EXPECT_TRUE(info.Valid());
    EXPECT_EQ(info.Title(), c.title);
    EXPECT_EQ(info.Artist(), c.artist);
    EXPECT_EQ(info.Album(), c.album);
    EXPECT_EQ(info.Year(), c.year);
    EXPECT_EQ(info.Comment(), c.comment);
    EXPECT_EQ(info.GenreID(), c.genreId);
    EXPECT_EQ(info.Genre(), c.genre);
  }
}

TEST_F(Mp3Info, SavedTagReadsBackWithoutTrailingSpaces) {
  const std::string path = writeMp3("song.mp3", id3Block("Old", "Old", "Old", "1990", "Old", 8));
  info.setFilename(path);
  info.setTitle("  Title  ");
  info.setArtist("Artist");
  info.setAlbum("");
  info.setYear("1998");
  info.setComment(" made here ");
  info.Save();

  EXPECT_EQ(lastBlock(dir.read("song.mp3")),
            id3Block("  Title  ", "Artist", "", "1998", " made here ", 8));

  // A fresh object can take its values only from the file, not from the strings that info still
  // holds. The two spaces typed after the title are lost in the padding, so they don't come back.
  TMP3Info again;
  again.setFilename(path);
  EXPECT_TRUE(again.Valid());
  EXPECT_EQ(again.Title(), "  Title");
  EXPECT_EQ(again.Artist(), "Artist");
  EXPECT_EQ(again.Album(), "");
  EXPECT_EQ(again.Year(), "1998");
  EXPECT_EQ(again.Comment(), " made here");
  EXPECT_EQ(again.GenreID(), 8);
  EXPECT_EQ(again.Genre(), "Jazz");
}

TEST_F(Mp3Info, SaveRewritesOnlyTheLastBlockWhateverTheSize) {
  // 0 bytes of audio: the block is the whole file.
  for (size_t audioBytes : {size_t{0}, size_t{1}, size_t{127}, size_t{128}, size_t{70000}}) {
    SCOPED_TRACE(audioBytes);
    const std::string path = writeMp3("song.mp3", id3Block("a", "b", "c", "d", "e", 2), audioBytes);
    const std::string before = dir.read("song.mp3");
    info.setFilename(path);
    info.setTitle("New title");
    info.Save();
    EXPECT_EQ(info.Error(), "");

    const std::string after = dir.read("song.mp3");
    // Equal sizes show that the block was replaced rather than appended.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, audioBytes), before.substr(0, audioBytes));
    EXPECT_EQ(lastBlock(after), id3Block("New title", "b", "c", "d", "e", 2));
  }
}

TEST_F(Mp3Info, SaveOverwritesTrackNumberWithCommentOrSpaces) {
  std::string block = id3Block("T", "", "", "", "short", 0);
  // Reading stops at "short", and Save pads the comment to its full 30 bytes again, which wipes
  // out the zero and the 9.
  block[125] = '\0';
  block[126] = 9;
  const std::string path = writeMp3("song.mp3", block);
  info.setFilename(path);
  info.Save();
  EXPECT_EQ(lastBlock(dir.read("song.mp3")), id3Block("T", "", "", "", "short", 0));

  info.setComment(std::string(30, 'x'));
  info.Save();
  const std::string saved = lastBlock(dir.read("song.mp3"));
  EXPECT_EQ(saved.substr(125, 2), "xx");
  // The search stops before byte 127 because the genre is 0 here and would be found as a zero.
  EXPECT_EQ(saved.substr(0, 127).find('\0'), std::string::npos);
}

TEST_F(Mp3Info, GenreIdIsSavedAsAssignedButReadBackWithFallback) {
  const std::string path = writeMp3("song.mp3", id3Block("T", "", "", "", "", 255));
  info.setFilename(path);
  info.Save();
  // The cast is needed where char is signed: there the byte 200 used below would compare as -56.
  EXPECT_EQ(static_cast<uint8_t>(dir.read("song.mp3").back()), 12);  // 255 was read as 12

  info.setGenreID(200);
  EXPECT_EQ(info.Genre(), "Other");  // assignment leaves the name alone
  info.Save();
  EXPECT_EQ(static_cast<uint8_t>(dir.read("song.mp3").back()), 200);
  info.setFilename(path);
  EXPECT_EQ(info.GenreID(), 12);
}

TEST_F(Mp3Info, AssignmentCutsToFieldWidthAndAlwaysNotifies) {
  using Setter = void (TMP3Info::*)(const std::string&);
  using Getter = const std::string& (TMP3Info::*)() const;
  // Pointers to members let one loop check each setter against its getter.
  struct Case {
    const char* what;
    Setter set;
    Getter get;
    std::string value, stored;
  };
  const std::string forty = "0123456789012345678901234567890123456789";
  const Case cases[] = {
      {"artist", &TMP3Info::setArtist, &TMP3Info::Artist, forty, forty.substr(0, 30)},
      {"title", &TMP3Info::setTitle, &TMP3Info::Title, forty, forty.substr(0, 30)},
      {"album", &TMP3Info::setAlbum, &TMP3Info::Album, forty, forty.substr(0, 30)},
      {"comment", &TMP3Info::setComment, &TMP3Info::Comment, forty, forty.substr(0, 30)},
      {"year", &TMP3Info::setYear, &TMP3Info::Year, "1998-99", "1998"},
      {"short artist", &TMP3Info::setArtist, &TMP3Info::Artist, "  x  ", "  x  "},
      {"empty year", &TMP3Info::setYear, &TMP3Info::Year, "", ""},
  };
  const std::string path = writeMp3("song.mp3", id3Block("T", "A", "B", "Y", "C", 1));
  const std::string before = dir.read("song.mp3");
  info.setFilename(path);
  int changes = 0;
  info.setOnChange([&](TMP3Info&) { ++changes; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changes = 0;
    (info.*c.set)(c.value);
    (info.*c.set)(c.value);  // the same value again still notifies
    EXPECT_EQ((info.*c.get)(), c.stored);
    EXPECT_EQ(changes, 2);
  }
  changes = 0;
  // Assigning the number it already has still counts as a change.
  info.setGenreID(info.GenreID());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(info.Valid());
  EXPECT_EQ(dir.read("song.mp3"), before);  // only Save writes
}

TEST_F(Mp3Info, EveryFilenameAssignmentReadsAgain) {
  const std::string path = writeMp3("song.mp3", id3Block("First", "", "", "", "", 1));
  int files = 0, changes = 0;
  info.setOnChangeFile([&](TMP3Info&) { ++files; });
  info.setOnChange([&](TMP3Info&) { ++changes; });
  info.setFilename(path);
  // The path stays equal and only the contents differ, so the second assignment must not be
  // skipped as a repeat.
  writeMp3("song.mp3", id3Block("Second", "", "", "", "", 1));
  info.setFilename(path);
  EXPECT_EQ(info.Title(), "Second");
  EXPECT_EQ(files, 2);
  EXPECT_EQ(changes, 0);  // reading is not an assignment of the values
}

TEST_F(Mp3Info, ReadingFailuresSetValidAndErrorBeforeNotifying) {
  dir.makeFolder("folder.mp3");
  writeMp3("untagged.mp3", "");
  writeMp3("lowercase.mp3", "tag" + id3Block("T", "", "", "", "", 1).substr(3));
  // The length 3 is needed: without it the string would end at the zero, and the block would be
  // 127 bytes long instead of 128.
  writeMp3("zero in marker.mp3",
           std::string("TA\0", 3) + id3Block("T", "", "", "", "", 1).substr(3));
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {"", kMissingFile},
      {dir.file("missing.mp3"), kMissingFile},
      {dir.file("folder.mp3"), kMissingFile},
      {dir.file("untagged.mp3"), kWrongFormat},
      {dir.file("lowercase.mp3"), kWrongFormat},
      {dir.file("zero in marker.mp3"), kWrongFormat},
  };
  const std::string good = writeMp3("good.mp3", id3Block("Kept", "Kept", "", "", "", 17));
  recordErrors();
  int files = 0;
  info.setOnChangeFile([&](TMP3Info&) { ++files; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A good reading before each case makes Valid true and fills the values, so what is checked
    // below can only come from the failing assignment.
    info.setFilename(good);
    ASSERT_TRUE(info.Valid());
    reports.clear();
    files = 0;

    info.setFilename(c.path);
    EXPECT_EQ(reports, (Reports{{false, c.error}}));
    // The new path is taken over even though the values still belong to the previous file.
    EXPECT_EQ(info.Filename(), c.path);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(info.Title(), "Kept");  // the values of the last good reading stay
    EXPECT_EQ(info.Genre(), "Rock");
  }
}

TEST_F(Mp3Info, SaveAfterFailedReadingWritesNothing) {
  const std::string untagged = mp3Bytes(500);
  dir.write("untagged.mp3", untagged);
  struct Case {
    std::string path;
    Reports reports;
  };
  // Each path gives two reports: the failed reading first, then Save refusing because Valid is
  // false. Setting the title in between reports nothing.
  const Case cases[] = {
      {dir.file("missing.mp3"), {{false, kMissingFile}, {false, kNotValid}}},
      {dir.file("untagged.mp3"), {{false, kWrongFormat}, {false, kNotValid}}},
  };
  recordErrors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    reports.clear();
    info.setFilename(c.path);
    info.setTitle("Never written");
    info.Save();
    EXPECT_EQ(reports, c.reports);
  }
  EXPECT_EQ(dir.read("untagged.mp3"), untagged);  // a file without a tag never gets one
  EXPECT_FALSE(dir.exists("missing.mp3"));
}

TEST_F(Mp3Info, SaveOfFileGoneSinceReadingReportsNotValid) {
  QUAVERLY_POSIX_ONLY("removing a file that is open (POSIX unlink)");
  const std::string path = writeMp3("song.mp3", id3Block("T", "", "", "", "", 1));
  recordErrors();
  info.setFilename(path);
  // The reading succeeded, so it is Save that finds the file gone, turns Valid to false and makes
  // the only report.
  ASSERT_EQ(::unlink(dir.native("song.mp3").c_str()), 0);
  info.Save();
  EXPECT_EQ(reports, (Reports{{false, kNotValid}}));
  EXPECT_FALSE(dir.exists("song.mp3"));

  // No later success clears the message.
  info.setFilename(writeMp3("other.mp3", id3Block("T", "", "", "", "", 1)));
  EXPECT_TRUE(info.Valid());
  // Error keeps the last message, so whether the current file is usable has to be asked of Valid.
  EXPECT_EQ(info.Error(), kNotValid);
}

// Save writes the file it read, under whatever name it has now; one removed since is
// looked for by its name, so a file put in its place gets the tag.
TEST_F(Mp3Info, SaveWritesTheFileReadOrOnePutInThePlaceOfARemovedOne) {
  QUAVERLY_POSIX_ONLY("renaming and removing a file that is open (POSIX rename and unlink)");
  const std::string path = writeMp3("song.mp3", id3Block("First", "", "", "", "", 1));
  info.setFilename(path);
  ASSERT_EQ(::rename(dir.native("song.mp3").c_str(), dir.native("moved.mp3").c_str()), 0);
  info.setTitle("Moved");
  info.Save();
  EXPECT_EQ(lastBlock(dir.read("moved.mp3")), id3Block("Moved", "", "", "", "", 1));
  EXPECT_FALSE(dir.exists("song.mp3"));

  // Makes moved.mp3 the name that Save will look for once the file read has been removed.
  info.setFilename(dir.file("moved.mp3"));
  ASSERT_EQ(::unlink(dir.native("moved.mp3").c_str()), 0);
  writeMp3("moved.mp3", id3Block("Second", "", "", "", "", 2), 300);
  info.setTitle("Replaced");
  info.Save();
  // The genre is 1, from the file read first, not the 2 of the replacement: Save writes all the
  // values in memory and merges nothing from the file it finds.
  EXPECT_EQ(lastBlock(dir.read("moved.mp3")), id3Block("Replaced", "", "", "", "", 1));
  EXPECT_EQ(dir.read("moved.mp3").size(), 300u + 128u);
}

TEST_F(Mp3Info, FileSystemFailuresThrowWithTheSystemCode) {
  // One byte less than a block, so going back 128 from the end would land at -1. The untagged
  // files in the other tests are longer and get as far as the marker check.
  dir.write("short.mp3", std::string(127, 'x'));
  dir.write("empty.mp3", "");
  writeMp3("readonly.mp3", id3Block("T", "", "", "", "", 1));
  ASSERT_EQ(::chmod(dir.native("readonly.mp3").c_str(), 0444), 0);
  struct Case {
    std::string name;
    int code;
  };
#ifdef _WIN32
  constexpr int kSeekBeforeStart = 131;  // ERROR_NEGATIVE_SEEK
#else
  constexpr int kSeekBeforeStart = EINVAL;
#endif
  const int denied = errorCode(ErrorKind::accessDenied);
  // The read-only file is refused on assignment already, before any Save.
  const Case cases[] = {
      {"short.mp3", kSeekBeforeStart}, {"empty.mp3", kSeekBeforeStart}, {"readonly.mp3", denied}};
  recordErrors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = dir.read(c.name);
    try {
      info.setFilename(dir.file(c.name));
      // Without this line, an assignment that throws nothing would pass, as the code is checked
      // only in the handler.
      ADD_FAILURE() << "no IoError";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), c.code);
    }
    EXPECT_EQ(dir.read(c.name), before);
  }
  // An IoError bypasses onError and leaves Error empty, so a host has to handle both routes.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(info.Error(), "");
}

TEST_F(Mp3Info, SaveToFileMadeReadOnlyThrowsAndLeavesItWhole) {
  const std::string path = writeMp3("song.mp3", id3Block("T", "", "", "", "", 1));
  info.setFilename(path);
  // The mode changes only after a good reading, so the refusal meets Save and not the assignment.
  ASSERT_EQ(::chmod(dir.native("song.mp3").c_str(), 0444), 0);
  const std::string before = dir.read("song.mp3");
  info.setTitle("Changed");
  try {
    info.Save();
    ADD_FAILURE() << "no IoError";
  } catch (const IoError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::accessDenied);
  }
  EXPECT_EQ(dir.read("song.mp3"), before);
}

// A host that goes on after a failed reading must not write the values of the
// previous file into the one that could not be read.
TEST_F(Mp3Info, SaveAfterInterruptedReadingWritesNothing) {
  info.setFilename(writeMp3("good.mp3", id3Block("Good", "", "", "", "", 1)));
  writeMp3("other.mp3", id3Block("Other", "", "", "", "", 1));
  // 100 bytes are too few for a block, so the assignment throws. Valid was true from good.mp3 and
  // has to be false by then, or Save would go on with the title "Good".
  std::filesystem::resize_file(dir.native("other.mp3"), 100);
  const std::string before = dir.read("other.mp3");
  EXPECT_THROW(info.setFilename(dir.file("other.mp3")), IoError);
  recordErrors();
  info.Save();
  EXPECT_EQ(reports, (Reports{{false, kNotValid}}));
  EXPECT_EQ(dir.read("other.mp3"), before);
}

}  // namespace
}  // namespace quaverly
