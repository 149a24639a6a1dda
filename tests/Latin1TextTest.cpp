#include "core/Latin1Text.h"

#include <gtest/gtest.h>

#include <string>

namespace quaverly {
namespace {

TEST(Latin1Text, CharactersBeyondLatin1LoseTheirAccentsOrBecomeQuestionMarks) {
  struct Case {
    std::string text, bytes;
    bool changed;
  };
  const Case cases[] = {
      {"Cafe", "Cafe", false},
      {"Caf\xC3\xA9", "Caf\xE9", false},   // Café
      {"Cafe\xCC\x81", "Caf\xE9", false},  // e and a combining acute
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "?\xF3"
       "dz",
       true},                                    // Łódź: Ł has no base letter
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??", true},  // 日本
      {"\xC3\x91"
       "and\xC3\xBA",
       "\xD1"
       "and\xFA",
       false},  // Ñandú
      {"Erd\xC5\x91"
       "s",
       "Erdos", true},                                     // ő as o
      {"q\xCC\x83", "q", true},                            // no q with a tilde: dropped
      {"\xF0\x9F\x98\x80!", "?!", true},                   // an emoji
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "????", true},  // right-to-left letters
      {"caf\xE9", "caf\xE9", false},                       // Latin-1 already: kept
      {"\xE9\xC5\x91", "\xE9o", true},                     // a kept byte, then ő
      {"\xE2\x80\x99", "?", true},                         // ’
      {"", "", false},
  };
  for (const Case& c : cases) {
    const Latin1Text latin1 = toLatin1(c.text);
    EXPECT_EQ(latin1.bytes, c.bytes) << c.text;
    EXPECT_EQ(latin1.changed, c.changed) << c.text;
  }
}

TEST(Latin1Text, FittingCountsLatin1Characters) {
  const std::string e = "\xC3\xA9";  // é: two bytes, one Latin-1 character
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += e;

  Latin1Fit fit = fitLatin1(thirty, 30);
  EXPECT_EQ(fit.text, thirty);
  EXPECT_FALSE(fit.cut);
  EXPECT_FALSE(fit.changed);
  EXPECT_EQ(toLatin1(fit.text).bytes, std::string(30, '\xE9'));

  fit = fitLatin1(thirty + "x", 30);
  EXPECT_EQ(fit.text, thirty);
  EXPECT_TRUE(fit.cut);

  // A combining accent at the cut stays with its letter; a character changed beyond
  // the cut changes nothing that is written.
  fit = fitLatin1(
      "abe\xCC\x81"
      "d",
      3);
  EXPECT_EQ(fit.text, "ab\xC3\xA9");
  EXPECT_TRUE(fit.cut);
  EXPECT_FALSE(fit.changed);
  fit = fitLatin1("abc\xC5\x91", 3);
  EXPECT_EQ(fit.text, "abc");
  EXPECT_FALSE(fit.changed);
  fit = fitLatin1("ab\xC5\x91", 3);
  EXPECT_EQ(fit.text, "ab\xC5\x91");
  EXPECT_TRUE(fit.changed);
  EXPECT_FALSE(fit.cut);

  fit = fitLatin1(std::string(31, 'a'), 30);
  EXPECT_EQ(fit.text, std::string(30, 'a'));
  EXPECT_TRUE(fit.cut);
}

TEST(Latin1Text, TagTextForDisplay) {
  EXPECT_EQ(tagTextToUtf8("Cafe"), "Cafe");
  EXPECT_EQ(tagTextToUtf8("Caf\xE9"), "Caf\xC3\xA9");                    // Latin-1
  EXPECT_EQ(tagTextToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");                // UTF-8 written there
  EXPECT_EQ(tagTextToUtf8("\xC3\xA9\xFF"), "\xC3\x83\xC2\xA9\xC3\xBF");  // not valid UTF-8
  EXPECT_EQ(tagTextToUtf8(""), "");
}

}  // namespace
}  // namespace quaverly
