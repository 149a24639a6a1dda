#pragma once
#include <QString>
#include <QValidator>

namespace quaverly {

// A typing limit for an edit box that, unlike QLineEdit::setMaxLength, never cuts the
// text the program puts there: it refuses only an edit that leaves the text longer than
// the limit without shortening it. A text that is already too long can only shrink.
// Like every edit box, it keeps one line: a pasted text keeps only its first line.
class TypingLimit : public QValidator {
public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  // Call before the program sets `text` into the box, so that it is taken whole.
  void acceptProgramText(const QString& text) { accepted_ = text; }

  State validate(QString& input, int& position) const override;

  int limit() const { return limit_; }
  // The characters that may still be typed into `text`; none once it is full.
  int charactersLeft(const QString& text) const;

private:
  int limit_;
  // The box's text as last accepted; validate() is const in Qt's interface, but each
  // accepted edit becomes the box's text.
  mutable QString accepted_;
};

}  // namespace quaverly
