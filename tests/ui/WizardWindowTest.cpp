/*
 * Drives the wizard window through its own controls and checks what the user would see, what the
 * project object then holds and what reaches the settings file. A test first puts files or stored
 * settings in place, then calls start(), then types and clicks by control name, moving between the
 * three pages with btnNext and btnBack. Message boxes are collected in `boxes`, and `answer`
 * decides what a question gets back, so a test can count the boxes and read their text. Edits
 * travel from grid cells into project.tracks, from there into the preview list with its marks, and
 * in the MakeReleaseTest cases into files on disk.
 */
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "WizardFixture.h"
#include "core/AppPaths.h"
#include "naming/TrackTable.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

using WizardWindowTest = WizardFixture;

// Every column must have a header item: horizontalHeaderItem() gives null for a column without
// one, and the text is read unchecked.
QStringList headings(const QTableWidget* grid) {
  QStringList texts;
  for (int c = 0; c < grid->columnCount(); ++c) texts << grid->horizontalHeaderItem(c)->text();
  return texts;
}

// A cell without an item reads as empty text, so a comparison fails with a readable message
// instead of a crash. An empty cell and a missing one look the same here.
QString cellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// Edits one cell as a person does: F2 opens the editor, Enter commits.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
  QLineEdit* editor = openCellEditor(grid, row, column);
  // A failed ASSERT returns from this helper only; the calling test carries on with the cell
  // unedited.
  ASSERT_NE(editor, nullptr);
  // keyClicks() with an empty string sends no key at all, so clearing a cell needs Delete. Both
  // ways count on the old text being selected when the editor opens: otherwise Delete would take
  // one character and typed text would be added to the old.
  if (text.isEmpty())
    QTest::keyClick(editor, Qt::Key_Delete);
  else
    QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits from the event loop
}

TEST_F(WizardWindowTest, StartsOnPageOneWithTheBuiltInValuesAndTheGridHeading) {
  WizardWindow& w = start();
  EXPECT_EQ(w.currentPage(), 1);
  EXPECT_EQ(w.objectName(), "TForm1");
  EXPECT_EQ(w.windowTitle(), ".-. Quaverly 1.1 .-. by tallow_k .-.");
  EXPECT_EQ(w.size(), QSize(716, 408));
  // Equal minimum and maximum sizes are what make the window impossible to resize.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(find<QPushButton>("btnBack")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("btnNext")->isEnabled());
  EXPECT_EQ(find<QLineEdit>("Edit1")->text(), QString::fromStdString(MusicFolder()));
  EXPECT_EQ(find<QComboBox>("eNfo")->currentText(), "velvet.qvt");
  EXPECT_TRUE(find<QCheckBox>("jj")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("cM3U")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("cSFV")->isChecked());
  EXPECT_EQ(find<QLineEdit>("eSfvName")->text(), "!.sfv");
  EXPECT_FALSE(find<QCheckBox>("c3")->isChecked());
  // Compared with the project's own pattern instead of a literal, so this checks that control and
  // project agree, whatever the default is.
  EXPECT_EQ(find<QComboBox>("Edit5")->currentText(),
            QString::fromStdString(project.naming.namePattern));
  EXPECT_EQ(find<QComboBox>("Edit5")->count(), 12);

  const auto* grid = find<QTableWidget>("sg");
  EXPECT_EQ(headings(grid), QStringList({"Old File", "#", "Artist", "Title", "Remix"}));
  EXPECT_EQ(grid->rowCount(), 13);
  EXPECT_EQ(grid->columnWidth(0), 117);
  EXPECT_EQ(grid->columnWidth(4), 125);
  EXPECT_EQ(grid->rowHeight(0), 17);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardWindowTest, NextAndBackWalkThePagesWithoutCheckingTheFolder) {
  start();
  type("Edit1", QString::fromStdString(music.file("missing")));
  click("btnNext");
  // The page turns although the folder does not exist, and the empty `boxes` at the end shows that
  // no complaint was raised on the way.
  EXPECT_EQ(window->currentPage(), 2);
  EXPECT_EQ(find<QTableWidget>("sg")->rowCount(), 13);  // nothing to prepare from
  click("btnNext");
  EXPECT_EQ(window->currentPage(), 3);
  EXPECT_FALSE(find<QPushButton>("btnNext")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("btnBack")->isEnabled());
  click("btnBack");
  click("btnBack");
  EXPECT_EQ(window->currentPage(), 1);
  EXPECT_FALSE(find<QPushButton>("btnBack")->isEnabled());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardWindowTest, NextPreparesTheTableOnceAndKeepsTheEditsMadeSince) {
  // The files must be there before the first Next, because that click is what reads the folder
  // into the table.
  writeMp3s({"a.mp3", "b.mp3", "c.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(window->currentPage(), 2);
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(cellText(grid, 0, 0), "a.mp3");
  // Track numbers count from 1 and are padded to two digits, so grid row 2 shows "03".
  EXPECT_EQ(cellText(grid, 2, 1), "03");
  EXPECT_EQ(cellText(grid, 1, 2), "Artist");

  typeIntoCell(grid, 1, 2, "Edited");
  typeIntoCell(grid, 1, 4, "Club Mix");
  // The grid counts rows from 0, while project.tracks.cell() takes the column first and counts
  // rows from 1. Grid cell (1, 2) is therefore cell(2, 2), and grid cell (0, 0), cleared further
  // down, is cell(0, 1).
  EXPECT_EQ(project.tracks.cell(2, 2), "Edited");
  click("btnBack");
  click("btnNext");
  EXPECT_EQ(cellText(grid, 1, 2), "Edited");
  EXPECT_EQ(project.tracks.cell(2, 2), "Edited");

  // Without an old name in row 1 the table counts as empty: Next rebuilds it, and only
  // the remix cells keep what was typed.
  typeIntoCell(grid, 0, 0, "");
  EXPECT_EQ(project.tracks.cell(0, 1), "");
  click("btnNext");
  EXPECT_EQ(window->currentPage(), 3);
  EXPECT_EQ(cellText(grid, 0, 0), "a.mp3");
  // The rebuilt row is back at the default artist; "Edited" is gone.
  EXPECT_EQ(cellText(grid, 1, 2), "Artist");
  EXPECT_EQ(cellText(grid, 1, 4), "Club Mix");
}

TEST_F(WizardWindowTest, TheGridSelectsRectanglesAndTabMovesToTheNextCell) {
  start();
  auto* grid = find<QTableWidget>("sg");
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);
  EXPECT_FALSE(grid->verticalHeader()->isVisible());
  grid->setCurrentCell(0, 0);
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentColumn(), 1);
  EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(WizardWindowTest, PrepareReloadsTheFolderIntoTheGrid) {
  writeMp3s({"a.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  // Added after Next has filled the table, so b.mp3 can only appear through btnPrepare.
  writeMp3s({"b.mp3"});
  click("btnPrepare");
  auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(cellText(grid, 1, 0), "b.mp3");
}

TEST_F(WizardWindowTest, WriteNfoFileShowsAndHidesConfigureNfoFile) {
  start();
  auto* configure = find<QPushButton>("b1");
  // isHidden() tells whether the button itself was hidden. isVisible() would be false here in
  // either case, because the button sits on page 3 and page 1 is showing.
  EXPECT_FALSE(configure->isHidden());
  click("cNFO");
  EXPECT_TRUE(configure->isHidden());
  click("cNFO");
  EXPECT_FALSE(configure->isHidden());
}

TEST_F(WizardWindowTest, ConfigureNfoFileOpensTheDialogModallyOverTheNfoDetails) {
  start();
  // Points the project at a folder that does not exist, so the two Next clicks find nothing to
  // load and only turn pages.
  project.sourceFolder = music.file("missing");
  click("btnNext");
  click("btnNext");
  bool seen = false;
  // Has to be queued before the click on b1: that click does not return until the modal dialog
  // closes, so the dialog can only be worked from inside its own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "TForm2");
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("eReleaseDate")->text(),
              QString::fromStdString(project.nfo.releaseDate));
    auto* ripper = dialog->findChild<QLineEdit*>("eRipper");
    // Moves the cursor to the end without selecting, so the "!" is appended: "can be you" becomes
    // "can be you!". With the text selected, the key would replace it.
    ripper->end(false);
    QTest::keyClicks(ripper, "!");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    seen = true;
  });
  click("b1");
  // Proves that the queued function ran to its last line. A failed ASSERT in there leaves only the
  // lambda, and `seen` would stay false.
  EXPECT_TRUE(seen);
  EXPECT_EQ(project.nfo.ripper, "can be you!");
}

TEST_F(WizardWindowTest, AStartWithStoredSettingsShowsThemAndHidesConfigureNfoFile) {
  // Must come before start(), which takes the stored values over into the controls. The keys edit2
  // and edit5 differ in case from the controls Edit2 and Edit5 and must still be found.
  writeSettings(
      "cNFO=0\r\ncM3U=1\r\nedit2=Someone\r\nedit5=%artist%.mp3\r\nc3=1\r\n"
      "cSFV=1\r\nsfvname=proof.sfv\r\n");
  start();
  EXPECT_TRUE(find<QCheckBox>("cSFV")->isChecked());
  EXPECT_EQ(find<QLineEdit>("eSfvName")->text(), "proof.sfv");
  EXPECT_FALSE(find<QCheckBox>("cNFO")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cM3U")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("c3")->isChecked());
  EXPECT_EQ(find<QLineEdit>("Edit2")->text(), "Someone");
  EXPECT_EQ(find<QComboBox>("Edit5")->currentText(), "%artist%.mp3");
  project.sourceFolder = music.file("missing");
  click("btnNext");
  click("btnNext");
  // Page 3 is showing now, so isVisible() is meaningful; the next check proves it, since another
  // button of that page is visible.
  EXPECT_FALSE(find<QPushButton>("b1")->isVisible());
  EXPECT_TRUE(find<QPushButton>("btnMakeRelease")->isVisible());
}

TEST_F(WizardWindowTest, RenameFilesStaysCheckedAndIsStoredOn) {
  start();
  // The box starts checked, so an ordinary check box would be off after this click.
  click("jj");
  EXPECT_TRUE(find<QCheckBox>("jj")->isChecked());
  EXPECT_TRUE(project.renameFiles);
  EXPECT_EQ(setting("jj"), "1");
}

TEST_F(WizardWindowTest, TemplateListIsSortedWithoutCaseAndKeepsTheStoredText) {
  // One name for each rule of the list: the extension matches in either case, hidden files and
  // other extensions are left out, and so is the folder made below although its name ends in .qvt.
  for (const char* name : {"b.qvt", "A.qvt", "C.QVT", ".hidden.qvt", "notes.txt"})
    program.write(name, "[config]\r\n");
  program.makeFolder("folder.qvt");
  writeSettings("eNfo=gone.qvt\r\n");
  start();
  auto* box = find<QComboBox>("eNfo");
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  // A sort that minds case would put the capitals first and give A.qvt, C.QVT, b.qvt.
  EXPECT_EQ(items, QStringList({"A.qvt", "b.qvt", "C.QVT"}));
  // The stored name is not among the items, so filling the list must neither clear it nor replace
  // it with the first item.
  EXPECT_EQ(box->currentText(), "gone.qvt");
  EXPECT_EQ(setting("eNfo"), "gone.qvt");  // filling the list stores nothing

  // The list is made once: a template added later shows only after a restart.
  program.write("0.qvt", "[config]\r\n");
  window->hide();
  window->show();
  EXPECT_EQ(box->count(), 3);
}

TEST_F(WizardWindowTest, AProgramFolderWithoutTemplatesLeavesTheBoxWithItsText) {
  start();
  // The box can be empty and still show a name, because its text is editable and does not depend
  // on the items.
  EXPECT_EQ(find<QComboBox>("eNfo")->count(), 0);
  EXPECT_EQ(find<QComboBox>("eNfo")->currentText(), "velvet.qvt");
}

TEST_F(WizardWindowTest, EveryControlStoresItsFieldAsItChanges) {
  struct TextCase {
    const char* control;
    const char* key;
    const char* typed;
  };
  // Control name, settings key and a value to type. The key is listed on its own because its
  // spelling can differ from the control's, as with eSfvName and sfvname.
  const TextCase texts[] = {
      {"Edit1", "edit1", "D:\\Music"},   {"eM3U", "eM3U", "list.m3u"},
      {"eNfo", "eNfo", "frost.qvt"},     {"Edit2", "Edit2", "DJ Test"},
      {"Edit3", "Edit3", "Track"},       {"Edit4", "Edit4", "crew"},
      {"eYear", "eYear", "2024"},        {"eComment", "eComment", "ripped"},
      {"Edit5", "Edit5", "%title%.mp3"}, {"eSfvName", "sfvname", "check.sfv"},
  };
  struct SwitchCase {
    const char* control;
    const char* key;
    int page;
  };
  // Keep the page 1 switches ahead of those on page 3: the loop below only goes forward with
  // btnNext and could not get back to an earlier page.
  const SwitchCase switches[] = {
      {"cID3", "cid3", 1}, {"cM3U", "cm3u", 1}, {"cNFO", "cnfo", 1}, {"cSFV", "cSFV", 1},
      {"c0", "c0", 3},     {"c1", "c1", 3},     {"c2", "c2", 3},     {"c3", "c3", 3},
      {"c4", "c4", 3},     {"c5", "c5", 3},
  };
  start();
  for (const TextCase& c : texts) {
    type(c.control, c.typed);
    EXPECT_EQ(setting(c.key), c.typed) << c.control;
    type(c.control, "");  // clearing writes the empty value, not the default
    EXPECT_EQ(setting(c.key), "") << c.control;
  }
  auto* groupId = find<QComboBox>("Edit4");
  // Picks an entry from the list instead of typing it, a separate way of changing the box that
  // must store the value as well.
  groupId->setCurrentIndex(groupId->findText("wrxtop"));
  EXPECT_EQ(setting("Edit4"), "wrxtop");
  EXPECT_EQ(project.naming.groupId, "wrxtop");

  project.sourceFolder = music.file("missing");
  for (const SwitchCase& c : switches) {
    while (window->currentPage() < c.page) click("btnNext");
    // The switches start in different states, so the expected value is the opposite of the one
    // found, not a fixed "1".
    const bool before = find<QCheckBox>(c.control)->isChecked();
    click(c.control);
    EXPECT_EQ(setting(c.key), before ? "0" : "1") << c.control;
  }
  // Each switch was clicked exactly once, so these fields now hold the opposite of their starting
  // values: cM3U and cSFV start unchecked and end up true here.
  EXPECT_FALSE(project.writeId3);
  EXPECT_TRUE(project.createPlaylist);
  EXPECT_TRUE(project.createSfv);
  EXPECT_TRUE(project.naming.doubleToSingle);
  EXPECT_FALSE(project.naming.tidyExtension);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardWindowTest, ASettingsWriteThatFailsShowsOneErrorBoxAndTheWindowGoesOn) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  start();
  // Without write permission on a folder, POSIX lets no file be created, replaced or removed in
  // it. It is taken away only after start(), so the first save to fail is the one caused by
  // typing.
  std::filesystem::permissions(program.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  type("Edit2", "X");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back().caption, "Quaverly");
  EXPECT_EQ(boxes.back().flags, platform::MB_ICONSTOP | platform::MB_OK);
  EXPECT_NE(boxes.back().text.find("quaverly.ini"), std::string::npos);
  EXPECT_EQ(boxes.back().text.back(), '.');
  QTest::keyClicks(find<QLineEdit>("Edit2"), "YZ");  // one box, not one per keystroke
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(find<QLineEdit>("Edit2")->text(), "XYZ");
  // The project takes each keystroke even while saving fails; only the file lags behind.
  EXPECT_EQ(project.defaultArtist, "XYZ");
  // Once the folder may be written again, the next change saves what was kept.
  std::filesystem::permissions(program.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  type("Edit3", "T");
  // Only Edit3 was typed into since the folder became writable, so finding Edit2's value in the
  // file shows that a save also carries the earlier unsaved changes.
  EXPECT_EQ(setting("Edit2"), "XYZ");
  EXPECT_EQ(boxes.size(), 1u);
  click("btnNext");
  EXPECT_EQ(window->currentPage(), 2);
}

TEST_F(WizardWindowTest, PreviewFillsTheListWithThePreviewLines) {
  // Writing the NFO is on by default and needs its template; the preview tests without one switch
  // cNFO off instead.
  useShippedTemplate();
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  type("Edit4", "kv98");
  click("btnNext");
  click("btnNext");
  click("btnPreview");
  const auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 2);
  // The default artist and title come out in lower case with underscores for spaces, and the group
  // typed on page 1 ends the name.
  EXPECT_EQ(list->item(0)->text(), "a.mp3 -> 01_artist_-_title__kv98.mp3");
  EXPECT_EQ(list->item(1)->text(), "b.mp3 -> 02_artist_-_title__kv98.mp3");
}

// The ID3v2 tag takes a long title whole: only the file with an ID3v1 tag is marked,
// and the tooltip of each row with an ID3v2 tag names the frames the run sets.
TEST_F(WizardWindowTest, PreviewMarksOnlyCutsOfATagTheRunWritesAndNamesTheId3v2Frames) {
  writeMp3s({"a.mp3"});
  // b.mp3 starts with an ID3v2 tag and a.mp3 has none. That is the one difference between the rows
  // that matters here, as both get the same title.
  music.write("b.mp3",
              id3v2Tag(3, id3v2Frame(3, "TALB", textBody(0, "Album")), 100) + mp3Bytes(400));
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("cNFO");
  type("eComment", "");  // no ID3 comment: the file's COMM frame stays
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  // An ID3v1 title field holds 30 bytes, so 90 letters cannot fit.
  const QString longTitle(90, 't');
  typeIntoCell(grid, 0, 3, longTitle);
  typeIntoCell(grid, 1, 3, longTitle);
  click("btnNext");
  click("btnPreview");

  // A default QBrush means an unmarked cell. The same long title is marked in row 0 and left plain
  // in row 1.
  EXPECT_NE(grid->item(0, 3)->background(), QBrush());
  EXPECT_EQ(grid->item(1, 3)->background(), QBrush());
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "1 file has tag values cut.");
  const auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 2);
  EXPECT_FALSE(list->item(0)->toolTip().contains("ID3v2"));
  // COMM is missing from the names because the comment was emptied, and TALB because the run does
  // not set the album.
  EXPECT_TRUE(list->item(1)->toolTip().contains("ID3v2 tag: sets TIT2, TPE1, TRCK, TYER;"))
      << list->item(1)->toolTip().toStdString();
}

TEST_F(WizardWindowTest, PreviewMarksWhatThePlanDoesOtherwiseThanTheTable) {
  writeMp3s({"a.mp3", "b.mp3", "c.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("cNFO");  // no template here
  click("btnNext");
  auto* grid = find<QTableWidget>("sg");
  // One letter more than the 30 bytes of the ID3v1 artist field.
  const QString longArtist(31, 'a');
  typeIntoCell(grid, 0, 2, longArtist);
  click("btnNext");
  type("Edit5", "%title%.mp3");  // every row gets the same name: rows 2 and 3 keep theirs
  music.write("title.mp3", "");  // ... and so does row 1 now
  // Removed after the table was built, so row 3 still names a file that is no longer there.
  std::filesystem::remove(music.native("c.mp3"));
  click("btnPreview");

  const auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->item(i)->text().toStdString(), project.previewLines[static_cast<size_t>(i)]);
    EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
  }
  EXPECT_TRUE(list->item(0)->toolTip().contains("title.mp3"));
  EXPECT_TRUE(list->item(0)->toolTip().contains("cut"));  // both messages of row 1
  EXPECT_TRUE(list->item(2)->toolTip().contains("c.mp3"));
  // Left out is c.mp3, which is gone. a.mp3 and b.mp3 keep their names because title.mp3 is taken,
  // and a.mp3 alone has the 31-letter artist. One row can count under several headings.
  EXPECT_EQ(find<QLabel>("lFindings")->text(),
            "1 file is left out; 2 keep their old names; 1 has tag values cut.");
  EXPECT_TRUE(list->item(1)->toolTip().contains("keeps its old name and is still tagged"));
  EXPECT_NE(grid->item(0, 2)->background(), QBrush());  // the artist that the tag cuts
  EXPECT_EQ(grid->item(0, 3)->background(), QBrush());
  EXPECT_EQ(grid->item(1, 2)->background(), QBrush());

  // A summary too long for its line ends in "…", and the tooltip has it whole.
  click("btnBack");
  // The literal is split after \xB3 because the next letter, d, is a hex digit and would be read
  // as part of the escape. Ł and ź lie outside Latin-1, which adds the finding about letters to
  // the summary.
  grid->item(1, 2)->setText(
      QString::fromUtf8("\xC5\x81\xC3\xB3"
                        "d\xC5\xBA"));  // Łódź
  click("btnNext");
  click("btnPreview");
  const QString whole =
      "1 file is left out; 2 keep their old names; 1 has tag values cut; 1 has letters that "
      "ID3v1 cannot hold.";
  const auto* summary = find<QLabel>("lFindings");
  EXPECT_TRUE(summary->text().endsWith(QChar(0x2026))) << summary->text().toStdString();
  // Without its last character, the ellipsis, the shown text must be an exact beginning of the
  // whole summary.
  EXPECT_TRUE(whole.startsWith(summary->text().chopped(1)));
  EXPECT_LE(summary->fontMetrics().horizontalAdvance(summary->text()), summary->width());
  EXPECT_TRUE(summary->toolTip().startsWith(whole));
  click("btnBack");
  // Puts the default back so that the finding about letters does not carry over into the next
  // part.
  grid->item(1, 2)->setText("Artist");
  click("btnNext");

  // Once nothing would go wrong, the marks go.
  writeMp3s({"c.mp3"});
  std::filesystem::remove(music.native("title.mp3"));
  // Track numbers differ from row to row, so the names no longer collide. With title.mp3 gone and
  // c.mp3 back, no finding about files is left.
  type("Edit5", "%track%.mp3");
  click("btnBack");
  click("btnBack");
  click("cID3");  // tag values are only checked when the tags are written
  click("btnNext");
  click("btnNext");
  click("btnPreview");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(list->item(i)->icon().isNull()) << i;
    EXPECT_EQ(list->item(i)->toolTip(), list->item(i)->text()) << i;  // the line alone
  }
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "");
  // The artist is still 31 letters long; the mark has gone because tags are no longer written.
  EXPECT_EQ(grid->item(0, 2)->background(), QBrush());

  // What keeps Make Release from starting is said at once, with the reason beside it.
  std::filesystem::permissions(music.native("b.mp3"), std::filesystem::perms(0444));
  click("btnBack");
  click("btnBack");
  click("cID3");
  click("btnNext");
  click("btnNext");
  click("btnPreview");
  // The tags are on again and the long artist is still in the table, yet the label speaks only of
  // the problem: what stops the run takes the place of the counts.
  EXPECT_EQ(find<QLabel>("lFindings")->text(),
            "Make Release cannot start: 1 problem, marked in red.");
  EXPECT_TRUE(find<QLabel>("lFindings")->toolTip().contains("b.mp3 is read-only"));
  EXPECT_TRUE(list->item(1)->toolTip().contains("read-only"));
  EXPECT_FALSE(list->item(1)->icon().isNull());
}

// Brings each test to page 3 with three tracks, the group kv98 and the playlist switched on, so
// that a test can press btnMakeRelease straight away.
class MakeReleaseTest : public WizardFixture {
protected:
  void SetUp() override {
    // Comes first, because the steps after it use the folders and helpers of the base fixture.
    WizardFixture::SetUp();
    useShippedTemplate();
    writeMp3s({"a.mp3", "b.mp3", "c.mp3"});
    start();
    type("Edit1", QString::fromStdString(music.path()));
    type("Edit4", "kv98");
    // The playlist is off by default, so one click turns it on; page 1 must still be showing.
    click("cM3U");
    click("btnNext");
    click("btnNext");
    // Lets the tests count boxes from their own first click.
    boxes.clear();
  }
};

TEST_F(MakeReleaseTest, AnsweredNoChangesNothing) {
  answer = platform::IDNO;
  click("btnMakeRelease");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you sure you wish to continue?");
  EXPECT_TRUE(music.exists("a.mp3"));
  EXPECT_FALSE(music.exists("!.m3u"));
  EXPECT_FALSE(music.exists("release.nfo"));
  // The status line stays empty, so refusing the question does not count as a finished run.
  EXPECT_EQ(find<QLabel>("ls")->text(), "");
}

TEST_F(MakeReleaseTest, AnsweredYesMakesTheReleaseAndShowsAllDone) {
  click("btnMakeRelease");
  // The only box is the question itself; success is reported in the label, not in a second box.
  ASSERT_EQ(boxes.size(), 1u);
  for (const char* name : {"01_artist_-_title__kv98.mp3", "02_artist_-_title__kv98.mp3",
                           "03_artist_-_title__kv98.mp3", "!.m3u", "release.nfo"})
    EXPECT_TRUE(music.exists(name)) << name;
  EXPECT_FALSE(music.exists("a.mp3"));
  // One new name per line in table order, with a CR LF after the last one too.
  EXPECT_EQ(music.read("!.m3u"),
            "01_artist_-_title__kv98.mp3\r\n02_artist_-_title__kv98.mp3\r\n"
            "03_artist_-_title__kv98.mp3\r\n");
  EXPECT_EQ(find<QLabel>("ls")->text(), "All Done.");
}

TEST_F(MakeReleaseTest, AFailureShowsTheErrorBoxWithAFullStopAndTheWindowGoesOn) {
  // eM3U is on page 1, two pages back from where SetUp ends.
  click("btnBack");
  click("btnBack");
  type("eM3U", "");  // the playlist path would name the folder itself
  click("btnNext");
  click("btnNext");
  boxes.clear();
  click("btnMakeRelease");
  ASSERT_EQ(boxes.size(), 1u);  // no question: the plan refuses at once
  EXPECT_EQ(boxes[0].text,
            "Make Release cannot start:\nThe playlist name \"\" is not a file name in the folder.");
  EXPECT_EQ(boxes[0].caption, "Quaverly");
  EXPECT_EQ(boxes[0].flags, platform::MB_ICONSTOP | platform::MB_OK);
  // The refusal comes before any file is touched: the old names are still there and no NFO was
  // written.
  EXPECT_TRUE(music.exists("a.mp3"));
  EXPECT_FALSE(music.exists("release.nfo"));

  type("eM3U", "!.m3u");  // hidden page: the field is still bound
  click("btnMakeRelease");
  EXPECT_EQ(find<QLabel>("ls")->text(), "All Done.");
  // A new name such as "<i>live</i>.mp3" must show as typed, not as markup.
  EXPECT_EQ(find<QLabel>("ls")->textFormat(), Qt::PlainText);
}

TEST_F(WizardWindowTest, AboutBoxAndCloseQuestion) {
  start();
  click("btnAbout");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Quaverly 1.1");
  EXPECT_EQ(boxes[0].flags, platform::MB_ICONINFORMATION | platform::MB_OK);
  const std::string firstFive =
      "Quaverly 1.1\r\nby tallow_k for all da rippers out there.\r\n\r\n"
      "Release Date: o2-Nov-98\r\n\r\n";
  EXPECT_EQ(boxes[0].text.substr(0, firstFive.size()), firstFive);
  // firstFive already contains all five line breaks, so the text after it must be a single line.
  EXPECT_EQ(QString::fromStdString(boxes[0].text).count("\r\n"), 5);
  const std::string last = boxes[0].text.substr(firstFive.size());
  for (const char* part :
       {"MIT", "https://github.com/quaverly/quaverly/issues", "Reporting problems"})
    EXPECT_NE(last.find(part), std::string::npos) << part;

  answer = platform::IDNO;
  click("btnCancel");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Are you sure you want to close the quaverly now?");
  EXPECT_EQ(boxes[1].caption, "Close");
  EXPECT_EQ(boxes[1].flags, platform::MB_ICONQUESTION | platform::MB_YESNO);
  EXPECT_TRUE(window->isVisible());
  answer = platform::IDYES;
  click("btnCancel");
  EXPECT_FALSE(window->isVisible());
  // One About box and two questions. Closing after a Yes must not ask again, which would make
  // four.
  EXPECT_EQ(boxes.size(), 3u);  // asked once
}

TEST_F(WizardWindowTest, TheCloseBoxAsksWhatCancelAsks) {
  start();
  answer = platform::IDNO;
  // close() returns false when the window declines to close, which is what answering No has to
  // bring about.
  EXPECT_FALSE(window->close());  // through the frame, as the close box and Alt+F4 do
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to close the quaverly now?");
  EXPECT_EQ(boxes[0].caption, "Close");
  EXPECT_EQ(boxes[0].flags, platform::MB_ICONQUESTION | platform::MB_YESNO);
  EXPECT_TRUE(window->isVisible());
  answer = platform::IDYES;
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(boxes.size(), 2u);
}

// The focus chain from `first`, named by each control's form name.
QStringList tabOrder(QWidget* first, int steps) {
  QStringList names;
  QWidget* at = first;
  // Key events go to the widget with the focus, so the walk needs an active window; the test below
  // sees to that first.
  at->setFocus();
  for (int i = 0; i < steps; ++i) {
    // The focus can sit in an inner part of a control, such as the line edit of an editable combo
    // box, with no name or a qt_ name. Climbing to the nearest parent with a name of its own gives
    // the control the form knows.
    QWidget* named = QApplication::focusWidget();
    while (named && (named->objectName().isEmpty() || named->objectName().startsWith("qt_")))
      named = named->parentWidget();
    names << (named ? named->objectName() : "?");
    // The name is noted before Tab is pressed, so `steps` counts the starting control: 5 steps
    // give it and the four after it, and the focus ends one control further on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return names;
}

TEST_F(WizardWindowTest, TabFollowsTheKeyboardOrderOfEachPage) {
  start();
  QApplication::setActiveWindow(window.get());
  // Until the window is active, QApplication::focusWidget() gives null and the checks below would
  // have nothing to read.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("Edit1"));  // focus starts there
  // Disabled buttons are passed over: btnBack is missing here on page 1, and btnNext is missing
  // from the page 3 list below.
  EXPECT_EQ(tabOrder(find<QWidget>("Edit1"), 19),
            QStringList({"Edit1", "btnBrowse", "jj", "cID3", "cID3v2", "cTagNew", "cM3U", "eM3U",
                         "cSFV", "eSfvName", "cNFO", "eNfo", "Edit2", "Edit3", "Edit4", "eYear",
                         "eComment", "btnAbout", "btnNext"}));
  project.sourceFolder = music.file("missing");
  click("btnNext");
  // Inside the grid Tab moves to the next cell.
  EXPECT_EQ(
      tabOrder(find<QWidget>("eNamesPattern"), 5),
      QStringList({"eNamesPattern", "btnFillFromNames", "btnPrepare", "btnFillFromTags", "sg"}));
  click("btnNext");
  EXPECT_EQ(
      tabOrder(find<QWidget>("Edit5"), 15),
      QStringList({"Edit5", "c3", "c1", "c2", "c0", "c4", "c5", "btnPreview", "b1", "btnPreviewNfo",
                   "lf", "btnMakeRelease", "btnAbout", "btnBack", "btnCancel"}));
}

}  // namespace
}  // namespace quaverly::test
