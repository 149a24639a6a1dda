/*
 * Cuts text at its first line break; the validator rewrites its input and accepts it, so a
 * multi-line paste is shortened, not refused.
 */
#include "ui/SingleLine.h"

#include <algorithm>

namespace quaverly {

QString firstLine(const QString& text) {
  const auto isBreak = [](QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
  };
  const auto end = std::find_if(text.begin(), text.end(), isBreak);
  if (end == text.end()) return text;
  return text.left(end - text.begin());
}

QValidator::State SingleLine::validate(QString& input, int& position) const {
  input = firstLine(input);
  // The cut may leave the cursor beyond the new end.
  position = std::min(position, static_cast<int>(input.size()));
  return Acceptable;
}

}  // namespace quaverly
