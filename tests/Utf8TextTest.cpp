#include "core/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace quaverly {
namespace {

TEST(Utf8Text, DisplayColumns) {
  struct Case {
    std::string text;
    size_t columns;
  };
  const Case cases[] = {
      {"", 0},
      {"Cafe", 4},
      {"Caf\xC3\xA9", 4},                       // é, one column in two bytes
      {"Cafe\xCC\x81", 4},                      // e and a combining acute
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},          // 日本, wide
      {"\xEF\xBC\xA1", 2},                      // a full-width A
      {"\xF0\x9F\x98\x80", 2},                  // an emoji, beyond the BMP
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 4},  // right-to-left letters
      {"a\xFF"
       "b",
       3},                  // an invalid byte, one column
      {"\xC3", 1},          // a sequence cut short
      {"\xE6\x97", 2},      // two bytes of a cut sequence, one each
      {"\xED\xA0\x80", 3},  // an encoded surrogate is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(displayColumns(c.text), c.columns) << c.text;
}

TEST(Utf8Text, FittingTakesWholeCharactersOnly) {
  struct Case {
    std::string text;
    size_t room;
    std::string fitted;
    bool complete;
  };
  const Case cases[] = {
      {"abc", 3, "abc", true},
      {"abcd", 3, "abc", false},
      {"ab\xE6\x97\xA5", 3, "ab", false},  // 日 would stand half outside
      {"ab\xE6\x97\xA5", 4, "ab\xE6\x97\xA5", true},
      {"abe\xCC\x81"
       "d",
       3, "abe\xCC\x81", false},           // the accent stays with its e
      {"ab\xFF\xFE", 3, "ab\xFF", false},  // invalid bytes go one by one
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 3, "", false},  // a joined pair
      {"\xF0\x9F\x98\x80x", 2, "\xF0\x9F\x98\x80", false},
      {"abc", 0, "", false},
      {"", 0, "", true},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    bool complete = !c.complete;
    const size_t used = appendFittingColumns(out, c.text, c.room, complete);
    EXPECT_EQ(out, "<" + c.fitted) << c.text << " in " << c.room;
    EXPECT_EQ(used, displayColumns(c.fitted)) << c.text;
    EXPECT_EQ(complete, c.complete) << c.text;
  }
}

TEST(Utf8Text, LowerCaseOfEveryLetterAndNoOtherByte) {
  struct Case {
    std::string text, lower;
  };
  const Case cases[] = {
      {"ABC xyz_01.MP3", "abc xyz_01.mp3"},
      {"\xC3\x89"
       "COLE",
       "\xC3\xA9"
       "cole"},  // ÉCOLE
      {"\xC3\x89"
       "cole",
       "\xC3\xA9"
       "cole"},
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA"},                                             // ŁÓDŹ
      {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},  // ΣΟΦ
      {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},  // МИР
      {"\xC4\xB0", "i"},                                         // İ lowers to a shorter text
      {"\xE1\xBA\x9E", "\xC3\x9F"},                              // ẞ to ß
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // no case
      {"A\xC9"
       "B\xFF",
       "a\xC9"
       "b\xFF"},  // bytes that are not UTF-8 stay
      {"\xC3"
       "A",
       "\xC3"
       "a"},  // a lead byte without its follower
      {"", ""},
  };
  std::string scratch;
  for (const Case& c : cases) {
    std::string text = c.text;
    toLowerCase(text, scratch);
    EXPECT_EQ(text, c.lower) << c.text;
  }
}

TEST(Utf8Text, Validity) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("abc"));
  EXPECT_TRUE(isValidUtf8("Caf\xC3\xA9"));
  EXPECT_FALSE(isValidUtf8("Caf\xE9"));
  EXPECT_FALSE(isValidUtf8("\xC0\xAF"));  // an overlong "/"
  EXPECT_FALSE(isMultiByteUtf8("abc"));
  EXPECT_TRUE(isMultiByteUtf8("Caf\xC3\xA9"));
  EXPECT_FALSE(isMultiByteUtf8("Caf\xE9"));
}

// No file name may hold a control character; a message shows each one as "\x..".
TEST(Utf8Text, ControlCharacters) {
  struct Case {
    std::string text;
    bool control;
    const char* shown;
  } cases[] = {
      {"plain name.mp3", false, "plain name.mp3"},
      {std::string("t01.mp3\0.nfo", 12), true, "t01.mp3\\x00.nfo"},
      {"tab\there", true, "tab\\x09here"},
      {"del\x7F", true, "del\\x7F"},
      {"c1 \xC2\x85 next line", true, "c1 \xC2\x85 next line"},
      {"\xC2\xA0 no-break space, \xC3\xA9", false, "\xC2\xA0 no-break space, \xC3\xA9"},
      {"lone \xC2", false, "lone \xC2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(holdsControlCharacter(c.text), c.control) << c.shown;
    EXPECT_EQ(withControlsShown(c.text), c.shown);
  }
}

}  // namespace
}  // namespace quaverly
