// Make Release over a few hundred files, as a long run on a slow disk looks: the
// window shows how far it is, answers Stop between files and lets nothing else change.

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "WizardFixture.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

constexpr int kFiles = 300;

std::string oldName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "t%03d.mp3", i);
  return name;
}

class LongRunTest : public WizardFixture {
protected:
  void SetUp() override {
    WizardFixture::SetUp();
    const std::string bytes = mp3Bytes(200, id3Block("Old", "Old", "", "1990", "", 7));
    for (int i = 1; i <= kFiles; ++i) music.write(oldName(i), bytes);
    start();
    type("Edit1", QString::fromStdString(music.path()));
    type("Edit4", "kv98");
    click("cNFO");  // the files alone
    click("btnNext");
    click("btnNext");
    boxes.clear();
  }

  int filesRenamed() const {
    int renamed = 0;
    for (int i = 1; i <= kFiles; ++i) renamed += !music.exists(oldName(i));
    return renamed;
  }
};

TEST_F(LongRunTest, StopEndsTheRunAfterTheCurrentFileAndOnlyStopWorksMeanwhile) {
  auto* progress = find<QProgressBar>("progress");
  auto* stop = find<QPushButton>("btnStop");
  EXPECT_FALSE(progress->isVisible());
  EXPECT_FALSE(stop->isVisible());

  struct Seen {
    bool ran = false, progressShown = false, stopUsable = false, othersDisabled = true;
    bool navigationGreyed = true;
    size_t boxesAsked = 0;
    bool closed = true;
  } seen;
  // Runs at the first turn of the event loop inside the run. A plan that takes long
  // (a loaded machine, the audio of every file) lets the window handle its events
  // before the question too: the look waits for the question.
  std::function<void()> look = [&] {
    if (boxes.empty()) return QTimer::singleShot(0, look);
    seen.ran = true;
    seen.boxesAsked = boxes.size();
    seen.progressShown = progress->isVisible() && progress->maximum() == kFiles;
    seen.stopUsable = stop->isVisible() && stop->isEnabled();
    for (const char* other : {"btnMakeRelease", "btnPreview", "Edit5", "c1", "btnBack", "btnCancel",
                              "btnAbout", "sg", "Edit1", "lf"})
      seen.othersDisabled &= !find<QWidget>(other)->isEnabled();
    // Drawn greyed too: no caption of the bottom row is painted in black, Next's included.
    const QImage shot = window->grab().toImage();
    for (const char* name : {"btnAbout", "btnBack", "btnNext", "btnCancel"}) {
      const auto* button = find<QWidget>(name);
      const QRect area(button->mapTo(window.get(), QPoint(4, 4)), button->size() - QSize(8, 8));
      int darkest = 255;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          darkest = std::min(darkest, qGray(shot.pixel(x, y)));
      seen.navigationGreyed &= darkest >= 80;
    }
    seen.closed = window->close();  // the frame's close box does nothing mid-run
    click("btnStop");
    click("btnStop");  // a second press changes nothing
  };
  QTimer::singleShot(0, look);
  click("btnMakeRelease");

  ASSERT_TRUE(seen.ran) << "the run never let the window handle its events";
  EXPECT_EQ(seen.boxesAsked, 1u);  // the question came first
  EXPECT_TRUE(seen.progressShown);
  EXPECT_TRUE(seen.stopUsable);
  EXPECT_TRUE(seen.othersDisabled);
  EXPECT_TRUE(seen.navigationGreyed);
  EXPECT_FALSE(seen.closed);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(boxes.size(), 1u);  // neither the close question nor an error

  EXPECT_EQ(find<QLabel>("ls")->text(), "Stopped.");
  const int renamed = filesRenamed();
  EXPECT_GE(renamed, 1);
  EXPECT_LT(renamed, kFiles);
  // Each file is done whole or not at all: renamed files carry their new tag.
  const std::string first = newName(project.naming, project.tracks.row(1));
  ASSERT_TRUE(music.exists(first));
  EXPECT_EQ(music.read(first).substr(200 + 3, 5), "Title");

  // Afterwards everything works again, and Stop is gone.
  EXPECT_FALSE(progress->isVisible());
  EXPECT_FALSE(stop->isVisible());
  for (const char* control : {"btnMakeRelease", "btnPreview", "Edit5", "c1", "btnBack", "btnCancel",
                              "btnAbout", "sg", "Edit1", "lf"})
    EXPECT_TRUE(find<QWidget>(control)->isEnabled()) << control;
  EXPECT_FALSE(find<QPushButton>("btnNext")->isEnabled());  // still page 3

  // Stop after the run has nothing to stop.
  stop->click();
  EXPECT_EQ(find<QLabel>("ls")->text(), "Stopped.");
  EXPECT_EQ(filesRenamed(), renamed);
}

TEST_F(LongRunTest, ARunLeftAloneCountsEveryFileAndLetsGoOfTheWindowAfterwards) {
  std::function<bool(int, int)> windowHook;
  QTimer::singleShot(0, [&] { windowHook = project.onProgress; });
  click("btnMakeRelease");
  EXPECT_EQ(find<QLabel>("ls")->text(), "All Done.");
  EXPECT_EQ(filesRenamed(), kFiles);
  EXPECT_TRUE(windowHook) << "the window follows the run";
  EXPECT_FALSE(project.onProgress) << "and lets go of it afterwards";
  EXPECT_EQ(find<QProgressBar>("progress")->value(), kFiles);
  EXPECT_TRUE(find<QComboBox>("Edit5")->isEnabled());
  // The preview of the renamed files' old names is history.
  EXPECT_TRUE(project.previewLines.empty());

  // Answered No: nothing runs, and the folder keeps every name and byte. (A plan, or
  // the listing after the No, that takes long may show the window busy meanwhile.)
  answer = platform::IDNO;
  boxes.clear();
  const auto folder = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(music.path()))
      files[entry.path().filename().string()] = music.read(entry.path().filename().string());
    return files;
  };
  type("Edit5", "%track%_again.mp3");  // names that a run would give
  const auto before = folder();
  click("btnMakeRelease");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(folder() == before);
  EXPECT_FALSE(find<QProgressBar>("progress")->isVisible());
  EXPECT_TRUE(find<QComboBox>("Edit5")->isEnabled());
}

}  // namespace
}  // namespace quaverly::test
