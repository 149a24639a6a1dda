// Text as people enter it: pasted lines, letters beyond ASCII, and file names whose
// bytes are not UTF-8 at all.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "WizardFixture.h"
#include "naming/TrackTable.h"
#include "ui/NfoDetailsDialog.h"

namespace quaverly::test {
namespace {

using TextEntryTest = WizardFixture;

// Pastes `text` at the end of what the box holds, as Ctrl+V does.
void paste(QWidget* control, const QString& text) {
  if (auto* box = qobject_cast<QComboBox*>(control)) control = box->lineEdit();
  QApplication::clipboard()->setText(text);
  QTest::keyClick(control, Qt::Key_End);
  QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}

QLineEdit* openCellEditor(QTableWidget* grid, int row, int column) {
  grid->setCurrentCell(row, column);
  QTest::keyClick(grid, Qt::Key_F2);
  for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>())
    if (editor->isVisible()) return editor;
  ADD_FAILURE() << "no cell editor";
  return nullptr;
}

// A value is one line: two pasted lines once put the second into the settings file,
// where after a restart it became the Default Title.
TEST_F(TextEntryTest, EditBoxesKeepTheFirstLineOfAPastedText) {
  start();
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "eM3U", "eYear", "eComment", "eNfo",
                           "Edit5", "eNamesPattern"}) {
    SCOPED_TRACE(name);
    auto* control = find<QWidget>(name);
    type(name, "Kept");
    paste(control, QString::fromUtf8(" \xC3\xA9t\xC3\xA9\r\nSecond line\nThird"));
    const QLineEdit* edit = qobject_cast<QComboBox*>(control)
                                ? qobject_cast<QComboBox*>(control)->lineEdit()
                                : qobject_cast<QLineEdit*>(control);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8("Kept \xC3\xA9t\xC3\xA9"));
  }
  EXPECT_EQ(project.defaultArtist, "Kept \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(project.defaultTitle, "Kept \xC3\xA9t\xC3\xA9");
  const std::string ini = program.read("quaverly.ini");
  EXPECT_EQ(ini.find("Second"), std::string::npos) << ini;
  EXPECT_EQ(setting("edit2"), "Kept \xC3\xA9t\xC3\xA9");
}

TEST_F(TextEntryTest, DialogEditsKeepTheFirstLineAndCountCharactersNotBytes) {
  NfoDetails details;
  QWidget owner;
  NfoDetailsDialog dialog(details, &owner);
  dialog.show();
  auto* supplier = dialog.findChild<QLineEdit*>("eSupplier");
  ASSERT_NE(supplier, nullptr);
  QTest::keyClick(supplier, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(supplier, Qt::Key_Delete);
  paste(supplier, "A Friend\nof mine");
  EXPECT_EQ(details.supplier, "A Friend");

  // Fourteen characters fit the supplier's limit, emojis and accents among them.
  QTest::keyClick(supplier, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(supplier, Qt::Key_Delete);
  const QString fourteen = QString::fromUtf8(
      "\xF0\x9F\x8E\xB5\xC3\xA9"
      "abcdefghijkl");
  supplier->insert(fourteen);
  QTest::keyClicks(supplier, "x");
  EXPECT_EQ(supplier->text(), fourteen);
}

TEST_F(TextEntryTest, GridCellsKeepTheFirstLine) {
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(grid->rowCount(), 2);

  QLineEdit* editor = openCellEditor(grid, 0, 2);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  paste(editor, "Cell\r\nSecond");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->item(0, 2)->text(), "Cell");
  EXPECT_EQ(project.tracks.cell(2, 1), "Cell");

  // A text that reaches a cell in another way (a drop, say) is cut the same.
  grid->item(1, 3)->setText("One\nTwo");
  EXPECT_EQ(grid->item(1, 3)->text(), "One");
  EXPECT_EQ(project.tracks.cell(3, 2), "One");
}

// The preview says where the ID3v1 tag cannot hold a letter, before anything is written.
TEST_F(TextEntryTest, ThePreviewSaysWhichTagsChangeALetter) {
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("cNFO");
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(grid->rowCount(), 2);
  grid->item(1, 3)->setText(
      QString::fromUtf8("\xC5\x81\xC3\xB3"
                        "d\xC5\xBA"));                          // Łódź
  grid->item(0, 3)->setText(QString::fromUtf8("Caf\xC3\xA9"));  // Latin-1
  click("btnNext");
  click("btnPreview");
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "1 file has letters that ID3v1 cannot hold.");
  auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 2);
  EXPECT_FALSE(list->item(0)->toolTip().contains("accents"));
  EXPECT_TRUE(list->item(1)->toolTip().contains("without their accents"))
      << list->item(1)->toolTip().toStdString();
}

// A name that is not valid UTF-8 shows with a stand-in character, but its bytes go
// through the grid to the rename unchanged, also when its row is edited and painted.
TEST_F(TextEntryTest, ANameThatIsNotUtf8ReachesTheRenameByteForByte) {
  QUAVERLY_POSIX_ONLY("file names that are not UTF-8");
  const std::string latin1Name = "caf\xE9 \xFF.mp3";
  writeMp3s({latin1Name, "b.mp3"});
  const std::string before = music.read(latin1Name);
  start();
  type("Edit1", QString::fromStdString(music.path()));
  type("Edit4", "kv98");
  click("cNFO");
  click("cM3U");
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(grid->rowCount(), 2);
  const QString shown = grid->item(1, 0)->text();
  EXPECT_EQ(shown, QString::fromUtf8("caf\xEF\xBF\xBD \xEF\xBF\xBD.mp3"));

  QLineEdit* editor = openCellEditor(grid, 1, 2);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QString::fromUtf8("\xC3\x89"
                                             "dith"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  // Painting a cell tells the grid that the cell changed; its bytes must not change.
  grid->item(1, 0)->setToolTip("marked");
  EXPECT_EQ(project.tracks.cell(0, 2), latin1Name);

  click("btnNext");
  click("btnPreview");
  auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(1)->text().startsWith(shown));

  boxes.clear();
  click("btnMakeRelease");
  ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? "" : boxes.back().text);
  EXPECT_EQ(find<QLabel>("ls")->text(), "All Done.");
  const std::string renamed =
      "02_\xC3\xA9"
      "dith_-_title__kv98.mp3";
  EXPECT_FALSE(music.exists(latin1Name));
  ASSERT_TRUE(music.exists(renamed));
  EXPECT_EQ(music.read(renamed).substr(0, 400), before.substr(0, 400));  // the music, whole
  EXPECT_EQ(music.read(renamed).substr(400 + 33, 5),
            "\xC9"
            "dith");  // the tag, Latin-1
  EXPECT_EQ(music.read("!.m3u"), "01_artist_-_title__kv98.mp3\r\n" + renamed + "\r\n");
}

}  // namespace
}  // namespace quaverly::test
