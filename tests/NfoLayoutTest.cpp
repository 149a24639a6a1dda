// The NFO as its preview measures it: the frame its first line draws, the widest line,
// where each line too wide leaves the frame, and which shown lines lost a value.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "release/NfoLayout.h"

namespace quaverly {
namespace {

TEST(NfoLayoutTest, LinesAreSplitAtCrLfOnly) {
  struct Case {
    std::string_view nfo;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"a\nb\rc\r\n\r\nd", {"a\nb\rc", "", "d"}},  // a lone LF or CR is part of its line
  };
  for (const Case& c : cases) EXPECT_EQ(nfoLines(c.nfo), c.lines) << c.nfo;
}

TEST(NfoLayoutTest, TheFirstLineSetsTheFrameAndEachWiderLineIsMarkedWhereItLeavesIt) {
  const std::string nfo = "+----+\r\n|ab  |\r\n|abcdefg|\r\n|a|\r\n";
  const NfoLayout layout = measureNfo(nfo, {}, 100);
  EXPECT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(layout.shownLines, 4u);
  EXPECT_EQ(layout.frame, 6u);
  EXPECT_EQ(layout.widest, 9u);
  EXPECT_EQ(layout.widestLine, 3u);
  EXPECT_EQ(layout.linesPastFrame, 1u);
  EXPECT_EQ(layout.pastFrame, (std::vector<std::pair<size_t, size_t>>{{2, 6}}));
  EXPECT_TRUE(layout.cutLines.empty());
}

TEST(NfoLayoutTest, AnEmptyFirstLineLeavesTheFrameAtTheRulersWidth) {
  const std::string wide(81, '=');
  const NfoLayout layout = measureNfo("\r\n" + std::string(80, '=') + "\r\n" + wide, {}, 100);
  EXPECT_EQ(layout.frame, kNfoRulerColumns);
  EXPECT_EQ(layout.widestLine, 3u);
  EXPECT_EQ(layout.pastFrame, (std::vector<std::pair<size_t, size_t>>{{2, 80}}));
}

TEST(NfoLayoutTest, AWideCharacterAcrossTheFrameBeginsThePartPastIt) {
  // Two columns each: the second would stand in columns 5 and 6 of a frame of 5.
  const std::string nfo = "+---+\r\nab\u6F22\u5B57c";
  const NfoLayout layout = measureNfo(nfo, {}, 100);
  EXPECT_EQ(layout.frame, 5u);
  EXPECT_EQ(layout.widest, 7u);
  ASSERT_EQ(layout.pastFrame.size(), 1u);
  EXPECT_EQ(layout.pastFrame[0].second, std::string("ab\u6F22").size());
}

TEST(NfoLayoutTest, OnlyTheShownLinesAreMarkedButEveryLineIsMeasured) {
  const std::string nfo = "+--+\r\n|wide|\r\n|wider|\r\n|widest|\r\n";
  const std::vector<NfoCut> cuts = {{1, "%RELNAME%", 2},
                                    {2, "%TRACKNAME%", 1},
                                    {2, "%GENRE%", 3},
                                    {3, "%TRACKNAME%", 4},
                                    {4, "%RELNOTES%", 1}};
  const NfoLayout layout = measureNfo(nfo, cuts, 3);
  EXPECT_EQ(layout.shownLines, 3u);
  EXPECT_EQ(layout.linesPastFrame, 3u);
  EXPECT_EQ(layout.widest, 8u);
  EXPECT_EQ(layout.widestLine, 4u);
  EXPECT_EQ(layout.pastFrame, (std::vector<std::pair<size_t, size_t>>{{1, 4}, {2, 4}}));
  EXPECT_EQ(layout.cutLines, (std::vector<size_t>{0, 1, 2}));  // each line once
}

TEST(NfoLayoutTest, AnEmptyNfoHasNoFrameAndNoWidestLine) {
  const NfoLayout layout = measureNfo("", {{1, "%RELNAME%", 1}}, 100);
  EXPECT_TRUE(layout.lines.empty());
  EXPECT_EQ(layout.frame, 0u);
  EXPECT_EQ(layout.widestLine, 0u);
  EXPECT_TRUE(layout.cutLines.empty());
}

}  // namespace
}  // namespace quaverly
