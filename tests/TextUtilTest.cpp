#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quaverly {
namespace {

TEST(TextUtil, ReplaceAllIsOnePassLeftToRight) {
  struct Case {
    std::string text, pattern, replacement, expected;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},       // inserted text is not searched again
      {"x__y___z", "__", "_", "x_y__z"},  // a run of three loses only one
      {"aaaa", "aa", "b", "bb"},          // matches do not overlap
      {"aaa", "aa", "b", "ba"},
      {"abcabc", "abc", "", ""},
      {"abc", "", "x", "abc"},           // an empty pattern changes nothing
      {"ABC abc", "abc", "x", "ABC x"},  // case matters
      {"ab", "abc", "x", "ab"},          // a pattern longer than the text
      {"%t%%t%", "%t%", "%t%", "%t%%t%"},
      {"abab", "ab", "ba", "baba"},         // same length, done in place
      {"__a____b__", "__", "_", "_a__b_"},  // shrinking in place up to both ends
      {"x()()y()", "()", "", "xy"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern << " -> " << c.replacement;
  }
}

// The pass written out as it is defined: delete the match, insert the replacement,
// search on after the inserted text.
std::string deleteAndInsert(std::string text, const std::string& pattern,
                            const std::string& replacement) {
  for (size_t at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + replacement.size())) {
    text.erase(at, pattern.size());
    text.insert(at, replacement);
  }
  return text;
}

TEST(TextUtil, ReplaceAllEqualsDeletingAndInsertingAtEachMatch) {
  // Texts over a two-letter alphabet, so that runs, overlaps and matches at both ends
  // come up often; one scratch text serves every call, as the file-name rules use it.
  std::mt19937 random(7);
  const std::string patterns[] = {"a", "ab", "aa", "aab", "ba"};
  const std::string replacements[] = {"", "b", "ab", "ba", "aaa", "bab"};
  std::string scratch;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (size_t n = random() % 12; n > 0; --n) text += "ab"[random() % 2];
    const std::string& pattern = patterns[random() % 5];
    const std::string& replacement = replacements[random() % 6];
    std::string viaScratch = text, plain = text;
    ReplaceAll(viaScratch, pattern, replacement, scratch);
    ReplaceAll(plain, pattern, replacement);
    const std::string expected = deleteAndInsert(text, pattern, replacement);
    ASSERT_EQ(viaScratch, expected) << text << " / " << pattern << " -> " << replacement;
    ASSERT_EQ(plain, expected) << text << " / " << pattern << " -> " << replacement;
  }
}

struct PadCase {
  bool centre;
  std::string text;
  int width;
  std::string expected;
};

// Pads each case's text with spaces and compares.
void expectPadded(const std::vector<PadCase>& cases) {
  for (const PadCase& c : cases) {
    std::string text = c.text;
    (c.centre ? PadCentre : PadRight)(text, " ", c.width);
    EXPECT_EQ(text, c.expected) << (c.centre ? "PadCentre " : "PadRight ") << c.text << " "
                                << c.width;
  }
}

TEST(TextUtil, PadRightAndPadCentreFollowTheWorkedTable) {
  const std::vector<PadCase> cases = {
      {false, "abc", 6, "abc   "},
      {false, "abc", 3, "abc"},
      {false, "abcdef", 4, "abcd"},
      {false, "", 3, "   "},
      {false, "abc", 0, ""},
      {false, "abc", -1, ""},
      {false, "", -1, ""},
      {true, "abcd", 10, "    abcd  "},
      {true, "abcd", 9, "   abcd  "},
      {true, "abcd", 6, "  abcd"},
      {true, "abcd", 5, " abcd"},
      {true, "abcd", 4, " abc"},
      {true, "abcdef", 4, " abc"},
      {true, "", 4, "    "},
      {true, "abcd", 0, ""},
      {true, "abcd", -1, ""},
      {true, "", -1, ""},
  };
  expectPadded(cases);
}

// Widths are display columns: a frame around the value stays straight in a
// fixed-pitch font, and no character is ever cut in half.
TEST(TextUtil, PaddingCountsColumnsAndKeepsCharactersWhole) {
  const std::string e = "\xC3\xA9";         // é
  const std::string wide = "\xE6\x97\xA5";  // 日
  const std::string acute = "e\xCC\x81";    // e and a combining accent
  const std::vector<PadCase> cases = {
      {false, "Caf" + e, 6, "Caf" + e + "  "},
      {false, "Caf" + e, 3, "Caf"},
      {false, "Caf" + e, 4, "Caf" + e},
      {false, wide + wide, 5, wide + wide + " "},
      {false, wide + wide, 3, wide + " "},  // the second would stand half outside
      {false, wide + wide, 1, " "},
      {false, "ab" + acute + "d", 3, "ab" + acute},  // the accent stays with its letter
      {false, "ab" + acute, 4, "ab" + acute + " "},
      {false, "a\xFF\xFE", 4, "a\xFF\xFE "},    // invalid bytes, one column each
      {false, "ab\xF0\x9F\x98\x80", 3, "ab "},  // an emoji takes two
      {true, e + e + e + e, 10, "    " + e + e + e + e + "  "},
      {true, e + e + e + e, 4, " " + e + e + e},
      {true, wide + wide, 4, " " + wide + " "},
      {true, wide, 5, "  " + wide + " "},
      {true, acute, 1, " "},
  };
  expectPadded(cases);
}

TEST(TextUtil, PaddingWithALongerFill) {
  struct Case {
    bool centre;
    std::string text, fill;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {false, "ab", "-=", 7, "ab-=-=-"},
      {false, "abc", "-=", 3, "abc"},
      {true, "ab", "-=", 8, "-=-=ab-="},
      {true, "ab", "-=", 3, "-=a"},
      {false, "a", "\xE6\x97\xA5", 4, "a\xE6\x97\xA5 "},  // a wide fill cut at the width
      {false, "a", "\xCC\x81", 4, ""},                    // a fill of no width fills nothing
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    (c.centre ? PadCentre : PadRight)(text, c.fill, c.width);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.fill << " " << c.width;
  }
  // A template may ask for a wide field: the result is built once, at its full width.
  std::string text = "abc";
  PadRight(text, " ", 1 << 24);
  EXPECT_EQ(text.size(), size_t{1} << 24);
  text = "abc";
  PadCentre(text, " ", 1 << 24);
  EXPECT_EQ(text.find("abc"), (size_t{1} << 23) - 1);
}

TEST(TextUtil, TrailingBackslashes) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("C:\\MP3"), "C:\\MP3\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\MP3\\"), "C:\\MP3\\");
  EXPECT_EQ(RemoveTrailingBackslash(""), "");
  EXPECT_EQ(RemoveTrailingBackslash("C:\\MP3\\\\"), "C:\\MP3\\");
  EXPECT_EQ(RemoveTrailingBackslash("C:\\MP3"), "C:\\MP3");
}

}  // namespace
}  // namespace quaverly
