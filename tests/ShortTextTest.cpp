#include "core/ShortText.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quaverly {
namespace {

// Texts on either side of the 15 bytes held in place keep their bytes through copies,
// moves and assignments, also of a text to itself.
TEST(ShortTextTest, TextsOfEveryLengthKeepTheirBytes) {
  for (const size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{300}}) {
    std::string bytes(length, 'x');
    if (length > 0) bytes[length - 1] = '\0';  // a text may hold any byte
    SCOPED_TRACE(length);
    ShortText text(bytes);
    EXPECT_EQ(text.view(), bytes);
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.empty(), length == 0);
    ShortText copy = text;
    EXPECT_EQ(copy, bytes);
    ShortText moved = std::move(copy);
    EXPECT_EQ(moved, bytes);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty
    moved = moved;
    moved.assign(moved.view());
    EXPECT_EQ(moved.str(), bytes);
    moved = ShortText("short");
    EXPECT_EQ(moved, "short");
    moved = bytes;
    EXPECT_EQ(moved, bytes);
    moved.clear();
    EXPECT_TRUE(moved.empty());
  }
}

TEST(ShortTextTest, ManyTextsMoveWithTheVectorThatHoldsThem) {
  std::vector<ShortText> texts;
  for (int i = 0; i < 100; ++i)
    texts.emplace_back(std::string(static_cast<size_t>(i), 'a' + i % 26));
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(texts[static_cast<size_t>(i)].view(),
              std::string(static_cast<size_t>(i), 'a' + i % 26));
  std::ostringstream printed;
  printed << texts[3];
  EXPECT_EQ(printed.str(), "ddd");
}

}  // namespace
}  // namespace quaverly
