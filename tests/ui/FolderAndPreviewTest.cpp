// The folder as the user gives it (typed, browsed, dropped) and the preview that
// follows it: long names shown whole, a preview that keeps itself current, and page 2
// saying why it has no rows.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include "WizardFixture.h"
#include "naming/TrackTable.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

class FolderAndPreviewTest : public WizardFixture {
protected:
  // A template that can be used: the list then shows the rows alone.
  void SetUp() override {
    WizardFixture::SetUp();
    useShippedTemplate();
  }
  void goToPage(int page) const {
    while (window->currentPage() < page) click("btnNext");
    while (window->currentPage() > page) click("btnBack");
  }
  // The preview that a change asked for, once the pause after it is over.
  void waitForPreview() const {
    auto* pause = window->findChild<QTimer*>("previewRefresh");
    auto* planning = window->findChild<LatestOnlyWorker*>("previewPlanning");
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(planning, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !pause->isActive() && !planning->busy(); }, kPatienceMs));
  }
  QStringList previewTexts() const {
    QStringList texts;
    const auto* list = find<QListWidget>("lf");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  QString musicPath() const { return QString::fromStdString(music.path()); }
};

TEST_F(FolderAndPreviewTest, LongPreviewLinesAreShownWholeAndTheListScrollsToTheLongest) {
  const std::string longName = "01 - " + std::string(150, 'x') + " (Extended Mix).mp3";
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", musicPath());
  goToPage(2);
  auto* grid = find<QTableWidget>("sg");
  grid->item(0, 0)->setText(QString::fromStdString(longName));  // the long line comes first
  goToPage(3);
  click("btnPreview");
  auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), 2);
  list->doItemsLayout();
  QCoreApplication::processEvents();
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* entry = list->item(i);
    EXPECT_GE(list->visualItemRect(entry).width(), metrics.horizontalAdvance(entry->text())) << i;
    EXPECT_TRUE(entry->toolTip().startsWith(entry->text())) << i;  // then any warning
  }
  // The scroll range reaches the end of the long line.
  QScrollBar* sideways = list->horizontalScrollBar();
  EXPECT_GE(sideways->maximum() + list->viewport()->width(),
            metrics.horizontalAdvance(list->item(0)->text()));

  // The grid's cells tell their whole text too.
  EXPECT_EQ(grid->item(0, 0)->toolTip(), QString::fromStdString(longName));
  EXPECT_EQ(grid->item(1, 2)->toolTip(), "Artist");
  EXPECT_EQ(grid->item(0, 4)->toolTip(), "");  // an empty remix has nothing to tell

  // The NFO release name holds its 70 characters in view.
  auto* releaseName = window->findChild<QLineEdit*>("eReleaseName");
  const QString seventy = "Lumen Drift and the Night Signals Orchestra - Harbour Lights Remixed 1";
  ASSERT_EQ(seventy.size(), 70);
  EXPECT_GE(releaseName->width() - 8, QFontMetrics(releaseName->font()).horizontalAdvance(seventy));
}

TEST_F(FolderAndPreviewTest, ThePreviewFollowsEveryFieldThatMakesTheNewNames) {
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", musicPath());
  type("Edit4", "kv98");
  goToPage(3);
  waitForPreview();  // arriving with rows is enough
  EXPECT_EQ(previewTexts(), QStringList({"a.mp3 -> 01_artist_-_title__kv98.mp3",
                                         "b.mp3 -> 02_artist_-_title__kv98.mp3"}));
  type("Edit5", "%track% %title%.mp3");
  waitForPreview();
  EXPECT_EQ(previewTexts(), QStringList({"a.mp3 -> 01_title.mp3", "b.mp3 -> 02_title.mp3"}));
  click("c0");  // spaces stay
  waitForPreview();
  EXPECT_EQ(previewTexts(), QStringList({"a.mp3 -> 01 title.mp3", "b.mp3 -> 02 title.mp3"}));

  goToPage(2);
  auto* grid = find<QTableWidget>("sg");
  grid->item(1, 3)->setText("Night Bus");  // as an editor commits
  goToPage(1);
  type("Edit5", "%title% %groupid%.mp3");  // hidden page: the field is still bound
  type("Edit4", "zq");
  waitForPreview();
  EXPECT_EQ(previewTexts(), QStringList({"a.mp3 -> title zq.mp3", "b.mp3 -> night bus zq.mp3"}));

  // Another folder: the preview of the old rows goes at once.
  type("Edit1", musicPath() + "\\elsewhere");
  EXPECT_EQ(find<QListWidget>("lf")->count(), 0);
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "");
  EXPECT_TRUE(project.previewLines.empty());
}

TEST_F(FolderAndPreviewTest, PreviewPlansWhileTheWindowPaintsAndEndsWithTheLatestFields) {
  writeMp3s({"a.mp3", "b.mp3"});
  start();
  type("Edit1", musicPath());
  goToPage(3);
  waitForPreview();
  bool paintedMeanwhile = false;
  // Runs while Preview Filenames plans: the window handles its events meanwhile, and
  // a field changed then is previewed once more afterwards.
  QTimer::singleShot(0, [&] {
    paintedMeanwhile = true;
    find<QComboBox>("Edit5")->setEditText("%title% %track%.mp3");
  });
  type("Edit5", "%track%.mp3");
  click("btnPreview");
  EXPECT_TRUE(paintedMeanwhile);
  waitForPreview();
  EXPECT_EQ(previewTexts(), QStringList({"a.mp3 -> title_01.mp3", "b.mp3 -> title_02.mp3"}));
}

TEST_F(FolderAndPreviewTest, PageTwoSaysWhyItHasNoRowsAndANewFolderStartsAfresh) {
  TempDir empty;
  writeMp3s({"a.mp3", "b.mp3", "c.mp3"});
  start();
  auto* note = find<QLabel>("lEmptyFolder");
  auto* grid = find<QTableWidget>("sg");
  EXPECT_FALSE(note->isVisibleTo(grid));  // nothing has been listed yet

  type("Edit1", QString::fromStdString(music.file("missing")));
  goToPage(2);
  EXPECT_TRUE(note->isVisibleTo(grid));
  EXPECT_EQ(note->text(), "Folder not found");

  goToPage(1);
  type("Edit1", musicPath());
  goToPage(2);
  EXPECT_FALSE(note->isVisibleTo(grid));
  ASSERT_EQ(grid->rowCount(), 3);
  grid->item(0, 4)->setText("Club Mix");

  goToPage(1);
  type("Edit1", QString::fromStdString(empty.path()));
  goToPage(2);
  EXPECT_TRUE(note->isVisibleTo(grid));
  EXPECT_EQ(note->text(), "No MP3 files in this folder");
  for (int row = 0; row < grid->rowCount(); ++row)
    for (int column = 0; column < grid->columnCount(); ++column)
      EXPECT_EQ(grid->item(row, column)->text(), "") << row << ", " << column;
  EXPECT_EQ(project.tracks.count(), 0);

  // Prepare over the same folder does what Next does.
  empty.write("x.mp3", mp3Bytes(300));
  click("btnPrepare");
  EXPECT_FALSE(note->isVisibleTo(grid));
  EXPECT_EQ(grid->item(0, 0)->text(), "x.mp3");
}

TEST_F(FolderAndPreviewTest, AnActionClearsTheStatusOfTheLastOne) {
  writeMp3s({"a.mp3"});
  start();
  type("Edit1", musicPath());
  click("cNFO");  // no template needed
  goToPage(3);
  click("btnMakeRelease");
  ASSERT_EQ(find<QLabel>("ls")->text(), "All Done.");

  // A later action that fails shows its error box under an empty status line.
  std::vector<QString> statusAtBox;
  platform::SetMessageBoxHandler([&](const std::string&, const std::string&, unsigned flags) {
    if (flags & platform::MB_ICONSTOP) statusAtBox.push_back(find<QLabel>("ls")->text());
    return (flags & 0x0F) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
  });
  goToPage(1);
  type("eM3U", "");  // the playlist would be the folder itself
  click("cM3U");
  goToPage(3);
  click("btnMakeRelease");
  ASSERT_EQ(statusAtBox.size(), 1u);
  EXPECT_EQ(statusAtBox[0], "");
}

TEST_F(FolderAndPreviewTest, BrowseStartsAtTheFolderAndSetsItAsIfTyped) {
  TempDir other;
  start();
  type("Edit1", musicPath());
  QString startedAt;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    startedAt = dialog->directory().absolutePath();
    dialog->setDirectory(QString::fromStdString(other.path()));
    dialog->selectFile(QString::fromStdString(other.path()));
    static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
  });
  click("btnBrowse");
  EXPECT_EQ(startedAt, QDir(musicPath()).absolutePath());
  EXPECT_EQ(find<QLineEdit>("Edit1")->text(), QString::fromStdString(other.path()));
  EXPECT_EQ(project.sourceFolder, other.path());
  EXPECT_EQ(setting("edit1"), other.path());

  // A folder that is gone: the picker starts at the part of it that is still there.
  type("Edit1", QString::fromStdString(other.file("gone\\deeper")));
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    startedAt = dialog->directory().absolutePath();
    dialog->reject();
  });
  click("btnBrowse");
  EXPECT_EQ(startedAt, QDir(QString::fromStdString(other.path())).absolutePath());
  EXPECT_EQ(find<QLineEdit>("Edit1")->text(), QString::fromStdString(other.file("gone\\deeper")));
}

// Drags `urls` over `target` and drops them there; true when the drop was taken.
bool dropOn(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

TEST_F(FolderAndPreviewTest, AFolderDroppedOnTheWindowBecomesTheFolder) {
  TempDir first, second;
  first.write("song.mp3", mp3Bytes(300));
  start();
  const QUrl firstUrl = QUrl::fromLocalFile(QString::fromStdString(first.path()));
  const QUrl secondUrl = QUrl::fromLocalFile(QString::fromStdString(second.path()));
  const QUrl fileUrl = QUrl::fromLocalFile(QString::fromStdString(first.native("song.mp3")));
  struct Case {
    const char* what;
    QList<QUrl> urls;
    const char* onto;
    const TempDir* becomes;  // nullptr: refused, the folder stays
  };
  const Case cases[] = {
      {"a folder", {secondUrl}, "TForm1", &second},
      {"a file: its folder", {fileUrl}, "TForm1", &first},
      {"several: the first", {secondUrl, firstUrl}, "TForm1", &second},
      {"on an edit box", {firstUrl}, "Edit2", &first},
      {"a web address", {QUrl("https://example.org/music/")}, "TForm1", nullptr},
      {"a name that is gone", {QUrl::fromLocalFile("/nonexistent/quaverly")}, "TForm1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type("Edit1", "unchanged");
    QWidget* target = std::string(c.onto) == "TForm1" ? window.get() : find<QWidget>(c.onto);
    const QString before = find<QLineEdit>("Edit2")->text();
    EXPECT_EQ(dropOn(target, c.urls), c.becomes != nullptr);
    const std::string expected = c.becomes ? c.becomes->path() : "unchanged";
    EXPECT_EQ(find<QLineEdit>("Edit1")->text().toStdString(), expected);
    EXPECT_EQ(setting("edit1"), expected);
    EXPECT_EQ(find<QLineEdit>("Edit2")->text(), before);
  }
}

}  // namespace
}  // namespace quaverly::test
