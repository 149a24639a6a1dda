/*
 * Types and clicks in the NFO details dialog and compares it with the record it edits. The fixture
 * holds one NfoDetails and a dialog built on it: a keystroke has to arrive in the record at once,
 * while a change made to the record from outside reaches the boxes at the next show. Tests that
 * change the record themselves therefore show the dialog again before they look. The rest covers
 * typing limits, notes, closing and the ruler.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "release/NfoDetails.h"
#include "ui/NfoDetailsDialog.h"

// googletest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace, which a Qt build may have set.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quaverly {
namespace {

// Each test gets a new fixture, so edits do not carry over. Members are destroyed in reverse
// order: the dialog goes before its parent, which then no longer has it as a child to delete, and
// before the record it writes to.
class NfoDetailsDialogTest : public ::testing::Test {
protected:
  void SetUp() override { dialog.show(); }

  template <typename Control>
  Control* find(const char* name) const {
    auto* control = dialog.findChild<Control*>(name);
    if (!control) ADD_FAILURE() << "no control " << name;
    return control;
  }

  NfoDetails details;  // supplier "may be you     ": 15 characters against a limit of 14
  QWidget wizard;
  NfoDetailsDialog dialog{details, &wizard};
};

TEST_F(NfoDetailsDialogTest, ShowsTheRecordInAFixedFrame) {
  EXPECT_EQ(dialog.objectName(), "TForm2");
  EXPECT_EQ(dialog.parent(), &wizard);
  EXPECT_EQ(dialog.windowTitle(), "NFO Extensions");
  EXPECT_EQ(dialog.size(), QSize(805, 313));  // a row of its own for the release name
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(find<QLineEdit>("eSupplier")->text(), "may be you     ");
  EXPECT_EQ(find<QLineEdit>("eFormat")->text(), "MP3 128kb");
  EXPECT_EQ(find<QPlainTextEdit>("mNotes")->toPlainText(),
            "Enjoy this great release!\n\nMade with Quaverly by tallow_k !");
  EXPECT_EQ(find<QPushButton>("btnOk")->size(), QSize(198, 23));
  EXPECT_EQ(find<QPlainTextEdit>("mNotes")->size(), QSize(561, 195));
}

TEST_F(NfoDetailsDialogTest, EveryEditWritesItsFieldAtOnce) {
  struct Case {
    const char* control;
    std::string NfoDetails::*field;
  };
  const Case cases[] = {
      {"eReleaseName", &NfoDetails::releaseName},
      {"eSupplier", &NfoDetails::supplier},
      {"eRipper", &NfoDetails::ripper},
      {"ePackager", &NfoDetails::packager},
      {"eGenre", &NfoDetails::genre},
      {"eReleaseDate", &NfoDetails::releaseDate},
      {"eFormat", &NfoDetails::format},
  };
  for (const Case& c : cases) {
    auto* edit = find<QLineEdit>(c.control);
    // With everything selected the first key replaces the old text; for eSupplier that also ends
    // its being over the limit.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Ab");
    EXPECT_EQ(details.*c.field, "Ab") << c.control;
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(details.*c.field, "A") << c.control;
  }
}

TEST_F(NfoDetailsDialogTest, TypingStopsAtTheLimitButTextThatIsThereStaysWhole) {
  struct Case {
    const char* control;
    int limit;
  };
  const Case cases[] = {{"eReleaseName", 70}, {"eSupplier", 14}, {"eRipper", 14},
                        {"ePackager", 14},    {"eGenre", 11},    {"eReleaseDate", 11},
                        {"eFormat", 11}};
  for (const Case& c : cases) {
    auto* edit = find<QLineEdit>(c.control);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Three keys too many: for a limit of 11, 14 are typed and 11 stay. After the Backspace 10 are
    // left, so y fits as the eleventh and z is refused.
    QTest::keyClicks(edit, QString(c.limit + 3, 'x'));
    EXPECT_EQ(edit->text().size(), c.limit) << c.control;
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "yz");
    EXPECT_EQ(edit->text(), QString(c.limit - 1, 'x') + "y") << c.control;
  }

  // The supplier starts one over its limit: shown whole, it only takes typing once it
  // has been shortened below the limit, and then only up to the limit.
  details = NfoDetails{};
  dialog.hide();
  dialog.show();
  auto* supplier = find<QLineEdit>("eSupplier");
  supplier->setCursorPosition(15);
  QTest::keyClicks(supplier, "a");
  EXPECT_EQ(supplier->text(), "may be you     ");
  supplier->setSelection(0, 1);  // replacing keeps the length, still over the limit
  QTest::keyClicks(supplier, "M");
  EXPECT_EQ(supplier->text(), "may be you     ");
  // Moves to the end without a selection, so that Backspace takes the last space and not the
  // selected first letter. That leaves 14 characters, exactly the limit, and the a is still
  // refused; the next Backspace leaves 13, so a fits and b does not.
  supplier->end(false);
  QTest::keyClick(supplier, Qt::Key_Backspace);
  QTest::keyClicks(supplier, "a");
  EXPECT_EQ(supplier->text(), "may be you    ");
  QTest::keyClick(supplier, Qt::Key_Backspace);
  QTest::keyClicks(supplier, "ab");
  EXPECT_EQ(supplier->text(), "may be you   a");
  EXPECT_EQ(details.supplier, "may be you   a");
}

TEST_F(NfoDetailsDialogTest, AnOverlongReleaseNameFromTheProgramCanOnlyShrink) {
  details.releaseName = std::string(80, 'n');
  dialog.hide();
  dialog.show();
  auto* name = find<QLineEdit>("eReleaseName");
  EXPECT_EQ(name->text().size(), 80);
  name->end(false);
  // One Backspace leaves 79, still over the 70 that typing allows, so the x is refused.
  QTest::keyClick(name, Qt::Key_Backspace);
  QTest::keyClicks(name, "x");
  EXPECT_EQ(details.releaseName, std::string(79, 'n'));
}

TEST_F(NfoDetailsDialogTest, NotesAreSplitAtLineBreaksWithoutAnEntryAfterTheLastOne) {
  auto* notes = find<QPlainTextEdit>("mNotes");
  struct Case {
    QString typed;
    std::vector<std::string> expected;
  };
  // A line break ends an entry instead of opening one: a lone break gives one empty entry, a blank
  // line in the middle is kept, and an empty box gives no entry at all.
  const Case cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"\n", {""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    notes->selectAll();
    QTest::keyClick(notes, Qt::Key_Delete);
    for (const QChar ch : c.typed) {
      if (ch == '\n')
        QTest::keyClick(notes, Qt::Key_Return);
      else
        QTest::keyClicks(notes, QString(ch));
    }
    EXPECT_EQ(details.releaseNotes, c.expected) << c.typed.toStdString();
  }
}

TEST_F(NfoDetailsDialogTest, OkAndTheCloseBoxHideAndKeepTheEdits) {
  auto* ripper = find<QLineEdit>("eRipper");
  ripper->end(false);
  QTest::keyClicks(ripper, "!");
  QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(details.ripper, "can be you!");

  dialog.show();
  EXPECT_EQ(ripper->text(), "can be you!");
  ripper->end(false);
  QTest::keyClicks(ripper, "?");
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(details.ripper, "can be you!?");

  details.releaseName = "After Prepare";  // shown on the next opening
  dialog.show();
  EXPECT_EQ(find<QLineEdit>("eReleaseName")->text(), "After Prepare");
}

TEST_F(NfoDetailsDialogTest, NeitherEscapeNorEnterClosesTheDialog) {
  auto* genre = find<QLineEdit>("eGenre");
  // QDialog by itself rejects on Escape and presses a default button on Enter. Rejected is 0 too,
  // so visibility rules out a reject and result() an accept, which would give 1.
  QTest::keyClick(genre, Qt::Key_Return);
  QTest::keyClick(genre, Qt::Key_Enter);
  QTest::keyClick(genre, Qt::Key_Escape);
  QTest::keyClick(find<QPlainTextEdit>("mNotes"), Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(NfoDetailsDialogTest, TheRulerStandsOverTheNotesColumns) {
  auto* notes = find<QPlainTextEdit>("mNotes");
  auto* ruler = find<QLabel>("lRuler");
  notes->setPlainText(QString(80, 'x'));
  QTextCursor cursor = notes->textCursor();
  const QFontMetrics metrics(ruler->font());
  // Positions count from 0, so these are columns 1, 10 and 80. A difference in character width
  // adds up along the line and shows most at the last one.
  for (int column : {0, 9, 79}) {
    cursor.setPosition(column);
    // Both x positions are mapped to the dialog, since each widget counts from its own left edge.
    const int inNotes = notes->viewport()->mapTo(&dialog, notes->cursorRect(cursor).topLeft()).x();
    const int inRuler = ruler->mapTo(&dialog, QPoint(0, 0)).x() + ruler->contentsRect().left() +
                        metrics.horizontalAdvance(QString(column, '1'));
    EXPECT_NEAR(inNotes, inRuler, 1) << "column " << column + 1;
  }
  EXPECT_EQ(notes->font().family(), ruler->font().family());
  EXPECT_LE(ruler->geometry().bottom(), notes->geometry().top());
  EXPECT_GE(ruler->geometry().bottom(), notes->geometry().top() - 2);
  EXPECT_TRUE(ruler->text().endsWith("^         ^80"));
}

// The Format box stops at 11 characters: it says so as the typing comes near the end.
TEST_F(NfoDetailsDialogTest, ABoxWithATypingLimitSaysHowManyCharactersAreLeft) {
  auto* format = find<QLineEdit>("eFormat");
  auto* left = find<QLabel>("lCharactersLeft");
  // A widget gets the keyboard focus only in an active window, and the message goes by the box
  // that has the focus.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  format->setFocus();
  QTest::keyClick(format, Qt::Key_A, Qt::ControlModifier);
  // Seven of 11 characters: four are left and nothing is said yet. At 9 the message counts 2, at
  // 10 it turns to the singular, and of the last two keys only p fits.
  QTest::keyClicks(format, "MP3 128");
  EXPECT_EQ(left->text(), "");  // far from the end
  QTest::keyClicks(format, " k");
  EXPECT_EQ(left->text(), "Format: 2 characters left.");
  QTest::keyClicks(format, "b");
  EXPECT_EQ(left->text(), "Format: 1 character left.");
  QTest::keyClicks(format, "ps");
  EXPECT_EQ(format->text(), "MP3 128 kbp");
  EXPECT_EQ(left->text(), "Format is full: it takes 11 characters.");
  auto* genre = find<QLineEdit>("eGenre");
  genre->setFocus();
  EXPECT_EQ(left->text(), "");  // "Dance" has room
}

// The template's width for notes is marked on the ruler: a note's text past it is cut.
TEST_F(NfoDetailsDialogTest, TheRulerMarksTheTemplatesWidthForNotes) {
  auto* ruler = find<QLabel>("lRuler");
  auto* mark = find<QWidget>("lNotesWidth");
  EXPECT_FALSE(mark->isVisible());  // no template known
  dialog.setNotesWidth(68);
  ASSERT_TRUE(mark->isVisible());
  // The mark stands at the right edge of column 68, 68 digit widths from the ruler's left, so text
  // that fits stays left of it.
  const int column68 = ruler->x() + QFontMetrics(ruler->font()).horizontalAdvance(QString(68, '1'));
  EXPECT_EQ(mark->x(), column68);
  EXPECT_LE(mark->geometry().top(), ruler->geometry().top());
  EXPECT_GE(mark->geometry().bottom(), find<QPlainTextEdit>("mNotes")->geometry().bottom() - 1);
  EXPECT_TRUE(mark->toolTip().contains("68 columns"));
  // A width of 0 takes the mark away again.
  dialog.setNotesWidth(0);
  EXPECT_FALSE(mark->isVisible());
}

}  // namespace
}  // namespace quaverly
