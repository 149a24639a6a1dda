// The window as a keyboard and a screen reader meet it: every control named, every
// field reachable by an access key of its own, drop-down boxes that step from what they
// show, a focus ring that can be seen, and an action by key that sees the grid as shown.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QFocusFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QWheelEvent>

#include <cmath>
#include <map>

#include "WizardFixture.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "ui/FocusRing.h"
#include "ui/PageLayout.h"

namespace quaverly::test {
namespace {

// A part inside another control (a drop-down's line edit, a grid's header or editor)
// is that control's business, not a control of its own.
bool insideAnotherControl(const QWidget* widget, const QWidget* root) {
  for (const QWidget* at = widget->parentWidget(); at && at != root; at = at->parentWidget())
    if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractScrollArea*>(at))
      return true;
  return false;
}

bool isControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
         widget->objectName() == "ls";
}

// The controls of `root` that belong to `root`'s window, not to a window inside it.
std::vector<QWidget*> controlsOf(QWidget* root) {
  std::vector<QWidget*> controls;
  for (QWidget* widget : root->findChildren<QWidget*>())
    if (widget->window() == root->window() && isControl(widget) &&
        !insideAnotherControl(widget, root))
      controls.push_back(widget);
  return controls;
}

QString describe(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString(widget->metaObject()->className())
                                        : widget->objectName();
}

QString accessible(QWidget* widget, QAccessible::Text what) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(what) : QString();
}

// Where each access key of one scope (a page with the bottom row, or the dialog) leads.
class KeyChart {
public:
  void add(const QString& caption, QWidget* owner) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty()) return;
    const auto [at, fresh] = keys_.emplace(key.toString(), describe(owner));
    if (!fresh)
      ADD_FAILURE() << key.toString().toStdString() << " is the access key of both "
                    << at->second.toStdString() << " and " << describe(owner).toStdString();
  }
  void addControlsAndLabels(QWidget* root) {
    for (QWidget* control : controlsOf(root))
      if (auto* button = qobject_cast<QAbstractButton*>(control)) add(button->text(), button);
    for (QLabel* label : root->findChildren<QLabel*>()) {
      if (label->window() != root->window()) continue;
      if (QKeySequence::mnemonic(label->text()).isEmpty()) continue;
      if (!label->buddy()) {
        ADD_FAILURE() << "the access key of \"" << label->text().toStdString()
                      << "\" reaches no control";
        continue;
      }
      add(label->text(), label->buddy());
    }
  }

private:
  std::map<QString, QString> keys_;
};

// Every field (an edit box, a drop-down box, the grid, the notes) has a label whose
// access key moves the focus there.
void expectEveryFieldHasAKeyedLabel(QWidget* root) {
  for (QWidget* control : controlsOf(root)) {
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control) &&
        !qobject_cast<QTableWidget*>(control) && !qobject_cast<QPlainTextEdit*>(control))
      continue;
    bool keyed = false;
    for (QLabel* label : root->findChildren<QLabel*>())
      keyed |= label->buddy() == control && !QKeySequence::mnemonic(label->text()).isEmpty();
    EXPECT_TRUE(keyed) << describe(control).toStdString() << " has no label with an access key";
  }
}

void expectEveryControlNamed(QWidget* root) {
  for (QWidget* control : controlsOf(root)) {
    const QString name = accessible(control, QAccessible::Name);
    EXPECT_FALSE(name.isEmpty()) << describe(control).toStdString() << " has no accessible name";
    EXPECT_FALSE(name.contains('&')) << describe(control).toStdString();
    // A drop-down box is called by its label, not by the value it holds.
    if (auto* box = qobject_cast<QComboBox*>(control)) {
      EXPECT_NE(name, box->currentText()) << describe(control).toStdString();
    }
  }
}

class KeyboardAccessTest : public WizardFixture {
protected:
  void activate() const {
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QWidget* page(int number) const { return find<QStackedWidget>("pages")->widget(number - 1); }
  // The bottom row belongs to every page.
  std::vector<QWidget*> bottomRow() const {
    std::vector<QWidget*> row;
    for (QPushButton* button : window->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      row.push_back(button);
    return row;
  }
};

TEST_F(KeyboardAccessTest, EveryControlHasANameAndEveryPageItsOwnAccessKeys) {
  start();
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE("page " + std::to_string(number));
    KeyChart chart;
    chart.addControlsAndLabels(page(number));
    for (QWidget* button : bottomRow())
      chart.add(static_cast<QPushButton*>(button)->text(), button);
    expectEveryFieldHasAKeyedLabel(page(number));
    expectEveryControlNamed(page(number));
  }
  for (QWidget* button : bottomRow())
    EXPECT_FALSE(accessible(button, QAccessible::Name).isEmpty()) << describe(button).toStdString();

  // Every other window of the wizard (the NFO Extensions dialog among them) likewise.
  for (QWidget* other : window->findChildren<QWidget*>()) {
    if (!other->isWindow() || insideAnotherControl(other, window.get())) continue;
    SCOPED_TRACE(describe(other).toStdString());
    KeyChart chart;
    chart.addControlsAndLabels(other);
    expectEveryFieldHasAKeyedLabel(other);
    expectEveryControlNamed(other);
  }

  EXPECT_EQ(accessible(find<QWidget>("Edit1"), QAccessible::Name),
            "Where are the MP3 files located?");
  EXPECT_EQ(accessible(find<QWidget>("Edit4"), QAccessible::Name), "Group-ID");
  EXPECT_EQ(accessible(find<QWidget>("eNfo"), QAccessible::Name), "Special formatted source nfo");
  for (const char* described : {"sg", "lf", "ls"})
    EXPECT_FALSE(accessible(find<QWidget>(described), QAccessible::Description).isEmpty())
        << described;
}

TEST_F(KeyboardAccessTest, AccessKeysReachTheirFieldsAndNextKeepsAltN) {
  start();
  activate();
  struct Case {
    Qt::Key key;
    const char* field;
  };
  for (const Case& c : {Case{Qt::Key_G, "Edit4"}, Case{Qt::Key_W, "Edit1"},
                        Case{Qt::Key_T, "Edit2"}, Case{Qt::Key_O, "eComment"}}) {
    QTest::keyClick(window.get(), c.key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(c.field)) << c.field;
  }
  project.sourceFolder = music.file("missing");
  QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
  QTest::qWait(150);  // a key press shows the button down for a moment, then clicks
  QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
  QTest::qWait(150);
  EXPECT_EQ(window->currentPage(), 3);
  QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("Edit5"));
}

TEST_F(KeyboardAccessTest, TheFocusRingGoesRoundTheFocusedControlAndStandsOutOnTheGreen) {
  start();
  activate();
  project.sourceFolder = music.file("missing");
  click("btnNext");
  click("btnNext");
  auto* ring = find<QFocusFrame>("focusRing");
  for (const char* name : {"c3", "Edit5", "lf", "btnMakeRelease"}) {
    QWidget* control = find<QWidget>(name);
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(ring->widget(), control) << name;
    EXPECT_TRUE(ring->isVisible()) << name;
    EXPECT_EQ(ring->parentWidget(), control->parentWidget()) << name;
    EXPECT_TRUE(ring->geometry().contains(control->geometry())) << name;
  }
  // The ring around a green switch, as painted, against the green around it.
  QWidget* green = find<QWidget>("c1");
  green->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  const QImage shot = green->parentWidget()->grab().toImage();
  const QColor edge = shot.pixelColor(ring->geometry().topLeft() + QPoint(1, 8));
  EXPECT_EQ(edge, FocusRing::colour);
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  EXPECT_GE((luminance(switchGreen) + 0.05) / (luminance(FocusRing::colour) + 0.05), 3.0);
}

TEST_F(KeyboardAccessTest, UpAndDownStepFromThePresetShownAndTheWheelOnlyWithTheFocus) {
  start();
  activate();
  auto* groupId = find<QComboBox>("Edit4");
  type("Edit4", "");
  groupId->setFocus();
  QTest::keyClick(groupId, Qt::Key_Down);
  EXPECT_EQ(groupId->currentText(), "kv98");
  EXPECT_EQ(setting("Edit4"), "kv98");  // chosen by key, stored as any change is
  QTest::keyClick(groupId, Qt::Key_Down);
  EXPECT_EQ(groupId->currentText(), "wrx");
  QTest::keyClick(groupId, Qt::Key_Up);
  QTest::keyClick(groupId, Qt::Key_Up);  // no further than the first
  EXPECT_EQ(groupId->currentText(), "kv98");
  type("Edit4", "zq");
  QTest::keyClick(groupId, Qt::Key_Down);
  EXPECT_EQ(groupId->currentText(), "zqtop");
  type("Edit4", "crew");
  QTest::keyClick(groupId, Qt::Key_Up);  // a text of its own: the first preset
  EXPECT_EQ(groupId->currentText(), "kv98");
  EXPECT_EQ(project.naming.groupId, "kv98");

  auto* pattern = find<QComboBox>("Edit5");
  const int builtIn = pattern->findText(QString::fromStdString(NamingOptions().namePattern));
  ASSERT_GE(builtIn, 0);
  ASSERT_LT(builtIn + 1, static_cast<int>(namePatternPresets.size()));
  type("Edit5", QString::fromStdString(NamingOptions().namePattern));
  pattern->setFocus();
  QTest::keyClick(pattern, Qt::Key_Down);
  EXPECT_EQ(pattern->currentText(), namePatternPresets[static_cast<size_t>(builtIn + 1)]);

  const auto wheelDown = [](QWidget* widget) {
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
  };
  find<QWidget>("Edit2")->setFocus();
  wheelDown(groupId);
  EXPECT_EQ(groupId->currentText(), "kv98");  // the page scrolled past it: no change
  groupId->setFocus();
  wheelDown(groupId);
  EXPECT_EQ(groupId->currentText(), "wrx");
}

// Edits a cell up to the point of committing: the editor stays open with `text`.
void typeWithoutCommitting(QTableWidget* grid, int row, int column, const QString& text) {
  grid->setFocus();
  QLineEdit* editor = openCellEditor(grid, row, column);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, text);
}

TEST_F(KeyboardAccessTest, PrepareByKeyOrMouseWinsOverAnOpenCellEditor) {
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  activate();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Alt+P" : "mouse");
    typeWithoutCommitting(grid, 0, 2, "Typed");
    typeWithoutCommitting(grid, 1, 4, "Remix typed");  // the first editor commits here
    if (byKey) {
      QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
      QTest::qWait(150);
    } else {
      click("btnPrepare");
    }
    EXPECT_EQ(project.tracks.cell(2, 1), "Artist");       // Prepare's value
    EXPECT_EQ(project.tracks.cell(4, 2), "Remix typed");  // Prepare keeps the remix
    click("btnNext");  // leaving the page would have let an open editor write its text
    EXPECT_EQ(project.tracks.cell(2, 1), "Artist");
    EXPECT_EQ(grid->item(0, 2)->text(), "Artist");
    click("btnBack");
  }
}

}  // namespace
}  // namespace quaverly::test
