// Undo Last Release on page 3, over a small folder on disk: usable exactly when a run
// over the folder is on record, it puts the old names and bytes back, and the page then
// looks at the folder again.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "actions/UndoRelease.h"

#include "WizardFixture.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

class UndoReleaseTest : public WizardFixture {
protected:
  void SetUp() override {
    WizardFixture::SetUp();
    writeMp3s({"a.mp3", "b.mp3"});
    music.write("c.mp3", mp3Bytes(300));  // no tag: renamed, not tagged
    for (const std::string& name : oldNames) before[name] = music.read(name);
    start();
    type("Edit1", QString::fromStdString(music.path()));
    type("Edit4", "kv98");
    click("cNFO");  // the files and the playlist alone
    click("cM3U");
    click("btnNext");
    click("btnNext");
    boxes.clear();
  }

  std::set<std::string> filesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(music.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::map<std::string, std::string> folderBytes() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : filesInFolder()) files[name] = music.read(name);
    return files;
  }

  QString undoTip() const { return find<QPushButton>("btnUndoRelease")->toolTip(); }

  // The tooltip that names the newest run on record.
  QString newestRunTip() const {
    const std::vector<RecordedRun> runs = releaseHistory(project);
    if (runs.empty()) return "no run on record";
    return QString("Undoes the release of %1 (%2 files)")
        .arg(QString::fromStdString(runs.front().when))
        .arg(runs.front().files);
  }

  bool undoEnabled() const { return find<QPushButton>("btnUndoRelease")->isEnabled(); }
  QString status() const { return find<QLabel>("ls")->text(); }

  const std::set<std::string> oldNames{"a.mp3", "b.mp3", "c.mp3"};
  std::map<std::string, std::string> before;
};

TEST_F(UndoReleaseTest, UndoFollowsTheRecordPutsTheOldFilesBackAndThePreviewLooksAgain) {
  EXPECT_FALSE(undoEnabled()) << "nothing on record yet";
  click("btnMakeRelease");
  ASSERT_EQ(status(), "All Done.");
  ASSERT_FALSE(music.exists("a.mp3"));
  EXPECT_TRUE(undoEnabled());
  // The line under the list says what the run did.
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "3 renamed, 2 tags written, playlist written");

  // Each folder has a record of its own.
  TempDir other;
  window->setSourceFolder(other.path());
  EXPECT_FALSE(undoEnabled());
  window->setSourceFolder(music.path());
  EXPECT_TRUE(undoEnabled());
  // The button says which run it undoes.
  const QString tip = find<QPushButton>("btnUndoRelease")->toolTip();
  EXPECT_TRUE(tip.startsWith("Undoes the release of ") && tip.endsWith(" files)"))
      << tip.toStdString();

  boxes.clear();
  click("btnUndoRelease");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Undo the last release in " + music.path() + "?");
  EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(filesInFolder(), oldNames);  // the playlist is gone too
  for (const auto& [name, bytes] : before) EXPECT_EQ(music.read(name), bytes) << name;
  EXPECT_EQ(status(), "Undone.");
  EXPECT_FALSE(undoEnabled());

  // The rows name files that are there again: the preview and its findings come back.
  auto* list = find<QListWidget>("lf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3; }, kPatienceMs));
  EXPECT_TRUE(list->item(0)->text().startsWith("a.mp3 -> ")) << list->item(0)->text().toStdString();
  EXPECT_FALSE(find<QLabel>("lFindings")->text().isEmpty()) << "c.mp3 has no tag";

  // Answered No, a second release is left as it is.
  click("btnMakeRelease");
  ASSERT_EQ(status(), "All Done.");
  answer = platform::IDNO;
  click("btnUndoRelease");
  EXPECT_FALSE(music.exists("a.mp3"));
  EXPECT_TRUE(undoEnabled());
}

TEST_F(UndoReleaseTest, AStoppedRunCanBeUndoneAndUndoIsLockedWhileARunGoes) {
  QTimer::singleShot(0, [&] { click("btnStop"); });
  click("btnMakeRelease");
  ASSERT_EQ(status(), "Stopped.");
  EXPECT_TRUE(undoEnabled()) << "a stopped run is on record too";

  // Make Release finishes the stopped run, with Undo locked meanwhile.
  bool lockedDuringRun = false;
  QTimer::singleShot(0, [&] { lockedDuringRun = !undoEnabled(); });
  boxes.clear();
  click("btnMakeRelease");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "The last release in this folder was interrupted. Finish it now?");
  ASSERT_EQ(status(), "All Done.");
  EXPECT_TRUE(lockedDuringRun);
  EXPECT_TRUE(undoEnabled());

  // A renamed file removed since: the rest is put back and the record stays for it.
  std::string gone;
  for (const std::string& name : filesInFolder())
    if (!oldNames.count(name) && name.ends_with(".mp3")) gone = name;
  ASSERT_FALSE(gone.empty());
  std::filesystem::remove(music.native(gone));
  boxes.clear();
  click("btnUndoRelease");
  ASSERT_EQ(boxes.size(), 2u);  // the question, then what could not be put back
  EXPECT_NE(boxes[1].text.find(gone), std::string::npos) << boxes[1].text;
  EXPECT_TRUE(status().startsWith("Undone in part")) << status().toStdString();
  EXPECT_EQ(filesInFolder().size(), 2u);
  EXPECT_TRUE(undoEnabled());

  // The record removed while page 3 is away: shown again, the page knows.
  click("btnBack");
  std::filesystem::remove_all(program.native("releases"));
  click("btnNext");
  EXPECT_FALSE(undoEnabled());
}

// Two runs over the folder are undone newest first, each to the bytes before it; the
// button's tooltip names the run that the next press undoes.
TEST_F(UndoReleaseTest, UndoLastReleaseTwiceUndoesTheTwoRunsNewestFirst) {
  click("btnMakeRelease");
  ASSERT_EQ(status(), "All Done.");
  const std::map<std::string, std::string> afterFirst = folderBytes();
  const QString firstTip = undoTip();
  EXPECT_EQ(firstTip, newestRunTip());
  EXPECT_TRUE(firstTip.endsWith(" (3 files)")) << firstTip.toStdString();

  // The second run gives one track another artist.
  click("btnBack");
  auto* grid = find<QTableWidget>("sg");
  QLineEdit* editor = openCellEditor(grid, 0, 2);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "Solo");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  click("btnNext");
  click("btnMakeRelease");
  ASSERT_EQ(status(), "All Done.");
  // Renamed and tagged a.mp3, and b.mp3 whose ID3v1 block is written again as it was.
  EXPECT_EQ(undoTip(), newestRunTip());
  EXPECT_TRUE(undoTip().endsWith(" (2 files)")) << undoTip().toStdString();
  ASSERT_EQ(releaseHistory(project).size(), 2u);
  ASSERT_NE(folderBytes(), afterFirst);

  boxes.clear();
  click("btnUndoRelease");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Undo the last release in " + music.path() + "?");
  EXPECT_EQ(status(), "Undone.");
  EXPECT_EQ(folderBytes(), afterFirst);
  EXPECT_TRUE(undoEnabled());
  EXPECT_EQ(undoTip(), firstTip);

  click("btnUndoRelease");
  EXPECT_EQ(status(), "Undone.");
  EXPECT_EQ(folderBytes(), before);
  EXPECT_FALSE(undoEnabled());
  EXPECT_EQ(undoTip(), "");
}

}  // namespace
}  // namespace quaverly::test
