// Looking at a drop-down's list changes nothing: every drop-down of the three pages,
// opened and closed without a choice (by the mouse, by the keyboard, with the wheel
// turned over its list), keeps its text and leaves the settings file as it was.
#include <QAbstractItemView>
#include <QWheelEvent>

#include "WizardFixture.h"

namespace quaverly::test {
namespace {

using DropDownTest = WizardFixture;

void turnWheel(QWidget* widget) {
  const QPointF at = widget->rect().center();
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

// The ways a person opens a list and leaves it again without choosing.
struct Look {
  const char* name;
  void (*open)(QComboBox* box);
  void (*whileOpen)(QWidget* list);
};

const Look kLooks[] = {
    {"Alt+Down, then Escape",
     [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier); }, [](QWidget*) {}},
    {"a click on the arrow, then Escape",
     [](QComboBox* box) {
       QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
     },
     [](QWidget*) {}},
    {"Alt+Down, Down and Up through the list, then Escape",
     [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier); },
     [](QWidget* list) {
       QTest::keyClick(list, Qt::Key_Down);
       QTest::keyClick(list, Qt::Key_Down);
       QTest::keyClick(list, Qt::Key_Up);
     }},
    {"Alt+Down, the wheel over the list, then Escape",
     [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier); },
     [](QWidget* list) { turnWheel(list); }},
};

class DropDowns : public DropDownTest {
protected:
  // Every drop-down of the page shown now, each looked at in every way.
  void lookAtEachDropDown(const char* page) {
    const auto boxes = window->findChildren<QComboBox*>();
    for (QComboBox* box : boxes) {
      if (!box->isVisible()) continue;
      looked << box->objectName();
      for (const Look& look : kLooks) {
        SCOPED_TRACE(std::string(page) + ", " + box->objectName().toStdString() + ", " + look.name);
        const QString text = box->currentText();
        const std::string settings = program.read("quaverly.ini");
        box->setFocus();
        look.open(box);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible()) << "the list did not open";
        look.whileOpen(list);
        QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(box->currentText(), text);
        EXPECT_TRUE(program.read("quaverly.ini") == settings);
      }
      // The wheel over a box that has not the focus scrolls the page, never the value.
      const QString text = box->currentText();
      window->setFocus();
      turnWheel(box);
      EXPECT_EQ(box->currentText(), text) << box->objectName().toStdString();
    }
  }

  void lookAtEveryPage() {
    looked.clear();
    lookAtEachDropDown("page 1");
    click("btnNext");
    lookAtEachDropDown("page 2");
    click("btnNext");
    lookAtEachDropDown("page 3");
    EXPECT_EQ(looked, QStringList({"eNfo", "Edit4", "eNamesPattern", "Edit5"}));
  }

  QStringList looked;
};

TEST_F(DropDowns, ListsOpenedAndClosedWithoutAChoiceKeepEveryValue) {
  writeMp3s({"a.mp3"});
  for (const char* name : {"a.qvt", "b.qvt", "c.qvt"}) program.write(name, "%NFOSTART%\r\n");
  // Values in the middle of their lists, and values that are in no list.
  const std::string folder = "edit1=" + music.path() + "\r\n";
  const struct {
    const char* what;
    std::string settings;
  } cases[] = {
      {"presets from the middle of the lists",
       folder + "eNfo=b.qvt\r\nEdit5=%track%.mp3\r\neNamesPattern=%artist% - %title%\r\n"},
      {"typed values of no list",
       folder + "eNfo=mine.qvt\r\nEdit4=grp\r\nEdit5=x %title%.mp3\r\neNamesPattern=%title% x\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeSettings(c.settings);
    project = ReleaseProject();
    window.reset();
    start();
    lookAtEveryPage();
  }
}

}  // namespace
}  // namespace quaverly::test
