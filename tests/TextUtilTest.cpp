#include "core/TextUtil.h"

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern << " -> " << c.replacement;
  }
}

TEST(TextUtil, PadRightAndPadCentreFollowTheWorkedTable) {
  struct Case {
    bool centre;
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    std::string text = c.text;
    (c.centre ? PadCentre : PadRight)(text, " ", c.width);
    EXPECT_EQ(text, c.expected) << (c.centre ? "PadCentre " : "PadRight ") << c.text << " "
                                << c.width;
  }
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
