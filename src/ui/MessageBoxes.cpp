#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/Platform.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

constexpr unsigned buttonMask = 0x0F, iconMask = 0xF0;

QMessageBox::Icon iconFor(unsigned flags) {
  switch (flags & iconMask) {
    case platform::MB_ICONSTOP: return QMessageBox::Critical;
    case platform::MB_ICONQUESTION: return QMessageBox::Question;
    case platform::MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons buttonsFor(unsigned flags) {
  switch (flags & buttonMask) {
    case platform::MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case platform::MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

int answerFor(int button) {
  switch (button) {
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    default: return platform::IDOK;
  }
}

int showMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  QString body = toQt(text);
  body.replace("\r\n", "\n");
  QMessageBox box(iconFor(flags), toQt(caption), body, buttonsFor(flags),
                  QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  // File names and template values are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  // A Yes/No question has no Cancel: closing it by Escape or the frame means No.
  if ((flags & buttonMask) == platform::MB_YESNO) box.setEscapeButton(QMessageBox::No);
  const int answer = answerFor(box.exec());
  // The action that asked goes on at once, maybe for a long while (Make Release): the
  // place where the box stood is painted again before it does.
  box.hide();
  if (QWidget* owner = box.parentWidget()) owner->window()->repaint();
  return answer;
}

}  // namespace

void installMessageBoxes() {
  platform::SetMessageBoxHandler(showMessageBox);
}

}  // namespace quaverly
