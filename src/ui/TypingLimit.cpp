#include "ui/TypingLimit.h"

namespace quaverly {

QValidator::State TypingLimit::validate(QString& input, int&) const {
  if (input == accepted_) return Acceptable;
  if (input.size() > limit_ && input.size() >= accepted_.size()) return Invalid;
  accepted_ = input;
  return Acceptable;
}

}  // namespace quaverly
