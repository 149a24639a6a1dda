#pragma once
// The engine holds text as UTF-8 bytes, which need not be valid (a file name is what the
// disk holds); Qt holds Unicode. The conversion happens here and nowhere else.

#include <QString>
#include <string>

namespace quaverly {

// A byte that is not valid UTF-8 shows as the stand-in character U+FFFD.
inline QString toQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The bytes of a text that was shown from `shownFrom`: those very bytes while the text is
// still what they show, so that a name that is not valid UTF-8 survives being shown
// with stand-in characters; else the text as UTF-8.
inline std::string fromQtKeeping(const QString& text, const std::string& shownFrom) {
  if (text == toQt(shownFrom)) return shownFrom;
  return fromQt(text);
}

}  // namespace quaverly
