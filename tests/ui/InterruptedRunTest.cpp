// A run killed half way (a child process is killed in the middle of Make Release),
// then a new window on the folder: the bar says how far the run got at once, and its
// Finish and Undo bring the folder to the bytes of a clean run or back to the old ones,
// with the table listed again from the folder each time.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <map>

#include "WizardFixture.h"
#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "naming/TrackTable.h"
#include "support/ChildProcess.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOldNames{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"};

std::map<std::string, std::string> contents(const TempDir& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    files[entry.path().filename().string()] = folder.read(entry.path().filename().string());
  return files;
}

// The run the window would make over `folder` with the settings below, without a window.
ReleaseProject projectOver(const std::string& folder) {
  ReleaseProject project;
  project.sourceFolder = folder;
  project.naming.groupId = "kv98";
  project.writeNfo = false;
  project.createPlaylist = true;
  prepare(project);
  return project;
}

// In a child: Make Release over the folder `args[0]` for the program `args[1]`, held
// for its kill (after a byte) once `args[2]` files are done.
QUAVERLY_CHILD_WORK(releaseHeldAfterFiles) {
  FakeDesktop::answerAsChild(args.at(1));
  ReleaseProject project = projectOver(args.at(0));
  const int files = std::stoi(args.at(2));
  project.onProgress = [&](int done, int) {
    if (done == files) {
      Notify(notify);
      HoldUntilKilled();
    }
    return true;
  };
  makeRelease(project);
}

class InterruptedRunTest : public WizardFixture {
protected:
  void SetUp() override {
    WizardFixture::SetUp();
    writeMp3s(kOldNames);
    music.write("f.mp3", mp3Bytes(300));  // no tag: renamed only
    before = contents(music);
    // Settings as the killed run's window had them, so the new window starts on the folder.
    writeSettings("edit1=" + music.path() + "\r\nedit4=kv98\r\ncNFO=0\r\ncM3U=1\r\n");
    killRunAfter(2);
    start();
  }

  // Make Release in a child process that is killed once `files` files are done.
  void killRunAfter(int files) const {
    ChildProcess child("releaseHeldAfterFiles",
                       {music.path(), program.file("quaverly"), std::to_string(files)});
    ASSERT_TRUE(child.waitForNotes(1));
    child.kill();
    EXPECT_EQ(child.wait(), std::nullopt);
  }

  std::vector<std::string> oldFileColumn() const {
    std::vector<std::string> names;
    const auto* grid = find<QTableWidget>("sg");
    for (int row = 0; row < project.tracks.count(); ++row)
      names.push_back(grid->item(row, 0)->text().toStdString());
    return names;
  }

  QWidget* bar() const { return find<QWidget>("interruptedBar"); }

  std::map<std::string, std::string> before;
};

TEST_F(InterruptedRunTest, TheBarTellsHowFarTheRunGotAndFinishGivesTheBytesOfACleanRun) {
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_EQ(find<QWidget>("lInterrupted")->toolTip().toStdString(),
            "The release in " + music.path() + " stopped after 2 of 6 files.");
  // Preview says that the recorded run comes first.
  click("btnNext");
  click("btnNext");
  click("btnPreview");
  const auto* list = find<QListWidget>("lf");
  ASSERT_GT(list->count(), 0);
  EXPECT_TRUE(list->item(0)->text().contains("comes first")) << list->item(0)->text().toStdString();
  EXPECT_TRUE(find<QLabel>("lFindings")->text().contains("comes first"));

  // The same files, released in one go elsewhere.
  TempDir clean;
  for (const auto& [name, bytes] : before) clean.write(name, bytes);
  ReleaseProject cleanRun = projectOver(clean.path());
  makeRelease(cleanRun);

  boxes.clear();
  click("btnFinishRelease");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The last release in this folder was interrupted. Finish it now?");
  EXPECT_EQ(find<QLabel>("ls")->text(), "All Done.");
  EXPECT_EQ(contents(music), contents(clean));
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(window->currentPage(), 3);

  // The table lists the files under their new names, each with the cells it had.
  std::vector<std::string> expected;
  for (const auto& [name, bytes] : contents(clean))
    if (name.ends_with(".mp3")) expected.push_back(name);
  EXPECT_EQ(oldFileColumn(), expected);
  EXPECT_EQ(find<QLabel>("lFindings")->text(), "4 renamed, 3 tags written, playlist written");
}

TEST_F(InterruptedRunTest, UndoFromTheBarPutsTheOldBytesBackAndTheTableFollows) {
  ASSERT_TRUE(bar()->isVisible());
  click("btnUndoInterrupted");
  EXPECT_EQ(find<QLabel>("ls")->text(), "Undone.");
  EXPECT_EQ(contents(music), before);
  EXPECT_FALSE(bar()->isVisible());
  std::vector<std::string> names = kOldNames;
  names.push_back("f.mp3");
  EXPECT_EQ(oldFileColumn(), names);
  // The preview is about the files as they are now: every row renamed again.
  auto* list = find<QListWidget>("lf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 6; }, kPatienceMs));
  EXPECT_TRUE(list->item(0)->text().startsWith("a.mp3 -> 01_"))
      << list->item(0)->text().toStdString();
}

TEST_F(InterruptedRunTest, AFolderGoneWhileTheBarStandsIsNamedAndFinishIsRefused) {
  const std::string away = music.path() + ".away";
  fs::rename(music.path(), away);
  click("btnNext");  // any turn of the window looks again
  window->setSourceFolder(music.path());
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_EQ(find<QWidget>("lInterrupted")->toolTip().toStdString(),
            "The folder " + music.path() + " of the stopped release is gone.");
  boxes.clear();
  click("btnFinishRelease");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(music.path()), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("gone"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].flags, platform::MB_ICONSTOP | platform::MB_OK);

  // Back in its place, the folder's run can be finished.
  fs::rename(away, music.path());
  window->setSourceFolder(music.path());
  EXPECT_EQ(find<QWidget>("lInterrupted")->toolTip().toStdString(),
            "The release in " + music.path() + " stopped after 2 of 6 files.");
}

}  // namespace
}  // namespace quaverly::test
