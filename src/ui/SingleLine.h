#pragma once
#include <QString>
#include <QValidator>

namespace quaverly {

// The text up to its first line break (CR, LF, NEL, or the Unicode line and paragraph
// separators): what a one-line value keeps of a pasted text.
QString firstLine(const QString& text);

// Keeps an edit box to one line: a pasted text of several lines leaves only its first.
class SingleLine : public QValidator {
public:
  explicit SingleLine(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int& position) const override;
};

}  // namespace quaverly
