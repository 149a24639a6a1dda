// The controls for ID3v2 and untagged files on page 1, and the two fill buttons on
// page 2, driven as a person would.
#include <QPushButton>
#include <QTableView>
#include <QToolTip>

#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "ui/WizardFixture.h"

namespace quaverly {
namespace {

// Cells are read as the grid shows them, so each fill test covers the way from a button through
// the tracks to the screen.
class TagControlsTest : public test::WizardFixture {
protected:
  // Row and column count from 0: column 1 is the track number, 2 the artist and 3 the title, so
  // cell(1, 3) is the second file's title.
  QString cell(int row, int column) const {
    return test::shownText(find<QTableView>("sg"), row, column);
  }
};

TEST_F(TagControlsTest, TheTwoSwitchesStartAsBuiltInAndAreStoredWhenClicked) {
  start();
  auto* update = find<QCheckBox>("cID3v2");
  auto* tagNew = find<QCheckBox>("cTagNew");
  EXPECT_EQ(update->text(), "Update ID3v&2 tags too");
  EXPECT_EQ(tagNew->text(), "Gi&ve untagged files tags");
  EXPECT_TRUE(update->isChecked());
  EXPECT_FALSE(tagNew->isChecked());
  // One click flips each box, and both the project and the settings file must follow without
  // leaving the page.
  click("cID3v2");
  click("cTagNew");
  EXPECT_FALSE(project.writeId3v2);
  EXPECT_TRUE(project.tagUntagged);
  EXPECT_EQ(setting("cID3v2"), "0");
  EXPECT_EQ(setting("cTagNew"), "1");
}

TEST_F(TagControlsTest, StoredSwitchesAndPatternAreShownAtStart) {
  // Both switches are stored as the reverse of their built-in state, so a window that ignored the
  // file would fail.
  writeSettings("cID3v2=0\r\ncTagNew=1\r\neNamesPattern=%artist% - %title%\r\n");
  start();
  EXPECT_FALSE(find<QCheckBox>("cID3v2")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cTagNew")->isChecked());
  EXPECT_EQ(find<QComboBox>("eNamesPattern")->currentText(), "%artist% - %title%");
}

TEST_F(TagControlsTest, FillFromNamesReadsThePatternTypedAndSaysHowManyRowsChanged) {
  // The first two names split at " - " into the pattern's three parts; odd.mp3 has no separator,
  // so its row keeps the default "Title" and the count is 2, not 3.
  writeMp3s({"01 - Lumen - Dawn.mp3", "02 - Lumen - Dusk.mp3", "odd.mp3"});
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  auto* pattern = find<QComboBox>("eNamesPattern");
  EXPECT_EQ(pattern->count(), 3);
  type("eNamesPattern", "%track% - %artist% - %title%");
  click("btnFillFromNames");
  EXPECT_EQ(cell(0, 2), "Lumen");
  EXPECT_EQ(cell(1, 3), "Dusk");
  EXPECT_EQ(cell(2, 3), "Title");
  EXPECT_EQ(project.statusText, "Fill from Names changed 2 rows.");
  EXPECT_EQ(QToolTip::text(), "Fill from Names changed 2 rows.");  // page 3 has the status line
  EXPECT_EQ(setting("eNamesPattern"), "%track% - %artist% - %title%");
}

TEST_F(TagControlsTest, FillFromTagsTakesTheTagsValues) {
  // The ID3v1 block says "Old" where the ID3v2 tag says "From Tag", so the title shows which of
  // the two wins.
  music.write("a.mp3", test::id3v2Tag(3,
                                      test::id3v2Frame(3, "TIT2", test::textBody(0, "From Tag")) +
                                          test::id3v2Frame(3, "TRCK", test::textBody(0, "5")),
                                      20) +
                           test::mp3Bytes(300, test::id3Block("Old", "Old", "", "", "", 1)));
  start();
  type("Edit1", QString::fromStdString(music.path()));
  click("btnNext");
  click("btnFillFromTags");
  // The tag's "5" is padded to two digits.
  EXPECT_EQ(cell(0, 1), "05");
  EXPECT_EQ(cell(0, 3), "From Tag");
  // Rows are counted, not cells: number and title come from the tag, yet the count is 1, with
  // "row" in the singular.
  EXPECT_EQ(project.statusText, "Fill from Tags changed 1 row.");
  EXPECT_EQ(QToolTip::text(), "Fill from Tags changed 1 row.");
}

}  // namespace
}  // namespace quaverly
