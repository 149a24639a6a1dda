#pragma once
// The engine holds 8-bit text in the system code page; Qt holds Unicode. The
// conversion happens here and nowhere else.

#include <QString>
#include <string>

namespace quaverly {

inline QString toQt(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace quaverly
