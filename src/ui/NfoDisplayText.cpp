/*
 * Decodes a line as UTF-8, then swaps control characters one for one, keeping its length.
 */
#include "ui/NfoDisplayText.h"

namespace quaverly {

namespace {

constexpr char16_t kControlPictures = 0x2400;  // U+2400 stands for U+0000, and so on
constexpr char16_t kDeletePicture = 0x2421;

}  // namespace

QString nfoDisplayLine(std::string_view line) {
  QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  for (QChar& c : text) {
    // Escape, 0x1B, becomes 0x2400 + 0x1B = U+241B; 0x7F lies outside that run.
    if (c.unicode() < 0x20 && c != u'\t')
      c = QChar(static_cast<char16_t>(kControlPictures + c.unicode()));
    else if (c.unicode() == 0x7F)
      c = QChar(kDeletePicture);
  }
  return text;
}

}  // namespace quaverly
