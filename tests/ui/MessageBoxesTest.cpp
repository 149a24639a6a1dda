/*
 * Sends questions through platform::MessageBoxA and checks the Qt box that installMessageBoxes
 * makes of them. The call does not return until the box is answered, so askAndPress arms a timer
 * first, and the timer records the box in a SeenBox and presses a button from inside the wait. The
 * test then compares the record and the returned answer with a table of flags.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/Platform.h"
#include "ui/MessageBoxes.h"

namespace quaverly {
namespace {

struct SeenBox {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Asks one question through the platform call and answers the Qt box that it shows
// with `press`.
int askAndPress(const std::string& text, unsigned flags, QMessageBox::StandardButton press,
                SeenBox& seen) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Everything is read before the click, because the click ends the box.
    seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
    box->button(press)->click();
  });
  return platform::MessageBoxA(text, "Caption", flags);
}

TEST(MessageBoxes, ShowModalQtBoxesWithTheAskedIconAndButtons) {
  installMessageBoxes();
  using namespace platform;
  struct Case {
    unsigned flags;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, IDNO},
      {MB_YESNO | MB_ICONINFORMATION, QMessageBox::Yes, QMessageBox::Information,
       QMessageBox::Yes | QMessageBox::No, IDYES},
      {MB_OK | MB_ICONSTOP, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, IDOK},
  };
  for (const Case& c : cases) {
    SeenBox seen;
    EXPECT_EQ(askAndPress("first\r\nsecond", c.flags, c.press, seen), c.answer);
    // The box has a plain line feed where the caller passed a carriage return and line feed.
    EXPECT_EQ(seen.text, "first\nsecond");
    EXPECT_EQ(seen.title, "Caption");
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.buttons);
  }
  SetMessageBoxHandler(nullptr);
}

}  // namespace
}  // namespace quaverly
