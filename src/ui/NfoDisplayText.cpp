/*
 * Splits NFO bytes into lines and makes each fit to display. The returned views point into the
 * caller's text, which must outlive them.
 */
#include "ui/NfoDisplayText.h"

namespace quaverly {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char16_t kControlPictures = 0x2400;  // U+2400 stands for U+0000, and so on
constexpr char16_t kDeletePicture = 0x2421;

}  // namespace

std::vector<std::string_view> nfoLines(std::string_view nfo) {
  std::vector<std::string_view> lines;
  // "a\r\nb\r\n" gives "a" and "b": a final CR LF starts no further line.
  for (size_t start = 0; start < nfo.size();) {
    const size_t end = nfo.find(kLineEnd, start);
    if (end == std::string_view::npos) {
      lines.push_back(nfo.substr(start));
      break;
    }
    lines.push_back(nfo.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

QString nfoDisplayLine(std::string_view line) {
  QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  for (QChar& c : text) {
    // A lone LF (0x0A) becomes U+240A, so it cannot break the line.
    if (c.unicode() < 0x20 && c != u'\t')
      c = QChar(static_cast<char16_t>(kControlPictures + c.unicode()));
    else if (c.unicode() == 0x7F)
      c = QChar(kDeletePicture);
  }
  return text;
}

}  // namespace quaverly
