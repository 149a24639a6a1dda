/*
 * Runs the wizard with its NFO preview and checks what is shown of the current project and
 * template. Content arrives some time after a click or a change, so the tests wait for the status,
 * text or error to turn up instead of reading it at once. A test that needs another template from
 * the start writes or names it before it opens the preview. Looking must leave no file and no
 * message box behind.
 */
#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <filesystem>

#include "WizardFixture.h"
#include "platform/IoError.h"
#include "ui/NfoPreviewWindow.h"

namespace quaverly {
namespace {

constexpr int secondMs = 1000;

// The frame is 20 columns wide. The supplier is padded to 10, so its line comes to 7 + 10 + 3 = 20
// and fits; the track names are given no width here and take the default.
const std::string boxTemplate =
    "[config]\r\nSUPPLIER=10\r\n%NFOSTART%\r\n+------------------+\r\n"
    "| from %SUPPLIER%  |\r\n| %TRACK% %TRACKNAME% |\r\n+------------------+\r\n";

// The wizard over a folder of two tracks, on page 3 with the preview open.
class NfoPreviewTest : public test::WizardFixture {
protected:
  void SetUp() override {
    writeMp3s({"a.mp3", "b.mp3"});
    program.write("box.qvt", boxTemplate);
    writeSettings("edit1=" + music.path() + "\r\neNfo=box.qvt\r\n");
    start();
    click("btnNext");
    click("btnNext");
    // Cells go by column first, then track. They are filled after the pages have been passed, so
    // the names the tests expect do not depend on the files.
    project.tracks.cell(2, 1) = "Ann";
    project.tracks.cell(3, 1) = "One";
    project.tracks.cell(2, 2) = "Bo";
    project.tracks.cell(3, 2) = "Two";
    project.nfo.supplier = "Friend";
  }

  NfoPreviewWindow* openPreview() {
    click("btnPreviewNfo");
    auto* preview = find<NfoPreviewWindow>("nfoPreview");
    if (preview && !preview->isVisible()) ADD_FAILURE() << "the preview did not open";
    // The first content comes later than the click; a status that is no longer empty tells that it
    // is there.
    if (preview && !QTest::qWaitFor([&] { return !status().isEmpty(); }, test::kPatienceMs))
      ADD_FAILURE() << "the preview showed nothing";
    return preview;
  }

  QString shownText() const { return find<QPlainTextEdit>("mNfoPreview")->toPlainText(); }
  QString status() const { return find<QLabel>("lNfoPreviewStatus")->text(); }
  QString error() const {
    // A hidden label counts as no error, whatever text it still holds.
    auto* label = find<QLabel>("lNfoPreviewError");
    return label->isVisible() ? label->text() : QString();
  }

  // Nothing of the NFO is written by looking at it.
  void expectNothingWritten() const {
    EXPECT_FALSE(music.exists("release.nfo"));
    EXPECT_FALSE(program.exists("tmp"));
    EXPECT_TRUE(boxes.empty());
  }
};

TEST_F(NfoPreviewTest, OpensBesideTheWizardAndShowsTheNfo) {
  NfoPreviewWindow* preview = openPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isWindow());
  EXPECT_FALSE(preview->isModal());
  EXPECT_EQ(find<QPushButton>("btnPreviewNfo")->text(), "Pre&view NFO");
  // "Ann - One" has 9 characters and is padded with 51 to 60; with the 5 before it and the 2 after
  // it the line is 67 columns.
  EXPECT_EQ(shownText(), "+------------------+\n| from Friend      |\n| o1 Ann - One" +
                             QString(51, ' ') + " |\n| o2 Bo - Two" + QString(52, ' ') +
                             " |\n+------------------+");
  // The track names are 60 wide by default: wider than the box.
  EXPECT_EQ(status(),
            "Widest line: 67 columns (line 3). 2 lines are wider than the frame of 20 columns.");
  EXPECT_EQ(find<QPlainTextEdit>("mNfoPreview")->extraSelections().size(), 2);
  EXPECT_EQ(find<QLabel>("lPreviewRuler")->text().left(10), "1234567890");
  expectNothingWritten();
}

TEST_F(NfoPreviewTest, TypedChangesShowWithinASecond) {
  openPreview();
  auto* details = window->findChild<QDialog*>("TForm2");
  ASSERT_NE(details, nullptr);
  details->show();
  type("eSupplier", "Pal");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return shownText().contains("| from Pal         |"); }, secondMs));
  details->hide();

  // A grid cell.
  click("btnBack");
  auto* grid = find<QTableWidget>("sg");
  // The grid's items count rows from 0, so row 0 is the track that project.tracks has as 1.
  grid->item(0, 3)->setText("Uno");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownText().contains("o1 Ann - Uno"); }, secondMs));
  expectNothingWritten();
}

TEST_F(NfoPreviewTest, ATemplateThatCannotBeUsedIsExplainedInTheWindow) {
  struct Case {
    const char* what;
    std::string templateBytes;  // empty: no such file
    QString shown;
  };
  const Case cases[] = {
      {"missing", "", QString::fromStdString(errorText(errorCode(ErrorKind::notFound)))},
      {"no marker", "[config]\r\nno marker\r\n", "No %NFOSTART% line in template bad.qvt"},
      {"output name leaves the folder", "[config]\r\noutput=../x.nfo\r\n%NFOSTART%\r\n",
       "Invalid NFO file name in template: ../x.nfo"},
  };
  openPreview();
  click("btnBack");
  click("btnBack");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(program.native("bad.qvt"));
    if (!c.templateBytes.empty()) program.write("bad.qvt", c.templateBytes);
    type("eNfo", "bad.qvt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return error().contains(c.shown); }, secondMs))
        << error().toStdString();
    EXPECT_TRUE(error().contains("bad.qvt")) << error().toStdString();
    EXPECT_FALSE(find<QPlainTextEdit>("mNfoPreview")->isVisible());
    // Back to the usable template after each case: the error has to clear, and the next one cannot
    // be a leftover.
    type("eNfo", "box.qvt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return error().isEmpty(); }, secondMs));
    EXPECT_TRUE(find<QPlainTextEdit>("mNfoPreview")->isVisible());
  }
  expectNothingWritten();
}

// Columns are counted as the renderer pads: a wide character takes two, a combining
// mark none; the mark of a line past the frame begins at the first character outside it.
TEST_F(NfoPreviewTest, LinesPastTheFrameAreCountedInDisplayColumns) {
  program.write("box.qvt",
                "%NFOSTART%\r\n+----+\r\n|e\xcc\x81t\xc3\xa9 |\r\n|\xe6\x97\xa5\xe6\x9c\xac|\r\n"
                "|\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e|\r\n");
  openPreview();
  EXPECT_EQ(status(),
            "Widest line: 8 columns (line 4). 1 line is wider than the frame of 6 columns.");
  const auto marks = find<QPlainTextEdit>("mNfoPreview")->extraSelections();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks.front().cursor.selectedText(), QString::fromUtf8("\xe8\xaa\x9e|"));
}

// Every line fits its frame, yet the template cut two track names: the status says so
// in place of "Every line fits", its tooltip names them, and their lines are marked.
TEST_F(NfoPreviewTest, ValuesCutByTheTemplateAreCountedAndMarked) {
  // A width of 7 cuts "Ann - One" from 9 to "Ann - O" and "Bo - Two" from 8 to "Bo - Tw". Each
  // track line is then 5 + 7 + 2 = 14 columns, just the frame, so no line is too wide and the cuts
  // are what is left to report.
  program.write("box.qvt",
                "[config]\r\ntrackname=7\r\n%NFOSTART%\r\n+------------+\r\n"
                "| %TRACK% %TRACKNAME% |\r\n+------------+\r\n");
  openPreview();
  EXPECT_EQ(shownText(), "+------------+\n| o1 Ann - O |\n| o2 Bo - Tw |\n+------------+");
  EXPECT_EQ(status(), "Widest line: 14 columns (line 1). 2 values are cut by the template.");
  EXPECT_EQ(find<QLabel>("lNfoPreviewStatus")->toolTip(),
            "Line 2: %TRACKNAME% loses 2 characters.\nLine 3: %TRACKNAME% loses 1 character.");
  const auto marks = find<QPlainTextEdit>("mNfoPreview")->extraSelections();
  ASSERT_EQ(marks.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(marks[i].cursor.blockNumber(), i + 1);
    EXPECT_TRUE(marks[i].format.boolProperty(QTextFormat::FullWidthSelection));
  }
  expectNothingWritten();
}

// The template is read again at every refresh; a change on disk shows by itself.
TEST_F(NfoPreviewTest, ATemplateChangedOrRemovedOnDiskShowsAsItIsNow) {
  openPreview();
  // Nothing in the wizard changes here, so the preview has to notice the file by itself. A byte
  // that is not valid UTF-8 shows as the replacement character, a control character as a visible
  // symbol.
  program.write("box.qvt", "%NFOSTART%\r\nnew look \xff\x01 here\r\n");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shownText() == QString::fromUtf8("new look \xef\xbf\xbd\xe2\x90\x81 here"); },
      2 * secondMs))
      << shownText().toStdString();
  std::filesystem::remove(program.native("box.qvt"));
  const QString missing = QString::fromStdString(errorText(errorCode(ErrorKind::notFound)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return error().contains(missing); }, 2 * secondMs));
  expectNothingWritten();
}

// A template of 100,000 lines and notes of 10,000 lines: the window shows the beginning
// and measures every line.
TEST_F(NfoPreviewTest, OversizedInputShowsItsBeginningAndMeasuresItAll) {
  std::string big = "[config]\r\nrelnotes=4\r\n%NFOSTART%\r\n%RELNOTES%\r\n";
  // 99,999 short lines and the long one make 100,000, after 10,000 lines of notes: 110,000 in all.
  // The window shows 5,000 and one line that counts the other 105,000. The notes just fill the
  // frame of 4, so the 100,000 template lines are the ones that exceed it.
  for (int line = 1; line < 100000; ++line) big += "12345\r\n";
  big += "the widest line, at the very end\r\n";
  program.write("big.qvt", big);
  project.templateName = "big.qvt";
  project.nfo.releaseNotes.assign(10000, "note");
  openPreview();
  auto* text = find<QPlainTextEdit>("mNfoPreview");
  EXPECT_EQ(text->blockCount(), 5001);
  EXPECT_EQ(text->document()->lastBlock().text(), "[105000 more lines not shown]");
  EXPECT_EQ(status(),
            "Widest line: 32 columns (line 110000). 100000 lines are wider than the frame of 4 "
            "columns.");
  expectNothingWritten();
}

TEST_F(NfoPreviewTest, TemplateEntriesShowTheirLookAsTooltips) {
  program.write("none.qvt", "no marker\r\n");
  click("btnBack");
  click("btnBack");
  auto* box = find<QComboBox>("eNfo");
  window->hide();
  window->show();  // the template list is filled at the first show; it is filled now
  box->clear();
  box->addItems({"box.qvt", "none.qvt"});
  // The tips are read while the list is open. The first is preformatted, which keeps its columns
  // aligned, and carries the project's supplier; the second gives the reason why there is no look
  // to show.
  box->showPopup();
  const QString boxTip = box->itemData(0, Qt::ToolTipRole).toString();
  const QString noneTip = box->itemData(1, Qt::ToolTipRole).toString();
  box->hidePopup();
  EXPECT_TRUE(boxTip.startsWith("<pre>+------------------+\n| from Friend      |"))
      << boxTip.toStdString();
  EXPECT_TRUE(noneTip.contains("cannot make an NFO: No %NFOSTART% line in template none.qvt"))
      << noneTip.toStdString();
  expectNothingWritten();
}

}  // namespace
}  // namespace quaverly
