#include "ui/TypingLimit.h"

#include <algorithm>

#include "ui/SingleLine.h"

namespace quaverly {

namespace {

// Characters as a person counts them: a character beyond the Basic Multilingual Plane
// (an emoji) is one, not the two UTF-16 units it takes.
qsizetype characterCount(const QString& text) {
  return text.size() -
         std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

}  // namespace

QValidator::State TypingLimit::validate(QString& input, int& position) const {
  input = firstLine(input);
  position = std::min(position, static_cast<int>(input.size()));
  if (input == accepted_) return Acceptable;
  const qsizetype length = characterCount(input);
  if (length > limit_ && length >= characterCount(accepted_)) return Invalid;
  accepted_ = input;
  return Acceptable;
}

int TypingLimit::charactersLeft(const QString& text) const {
  return std::max(0, limit_ - static_cast<int>(characterCount(text)));
}

}  // namespace quaverly
