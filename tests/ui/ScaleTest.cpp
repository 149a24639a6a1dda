// The whole wizard over a folder of 10,000 MP3 files, in the real window: the grid, the
// preview list and the make-release run must hold every file, and the status line must
// keep up without being painted once per file.

#include "support/Portable.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "support/Mp3Bytes.h"

namespace quaverly::test {
namespace {

constexpr int kFiles = 10000;
constexpr qint64 kRepaintIntervalMs = 15;

std::string oldName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "t%05d.mp3", i);
  return name;
}

#ifdef O_CLOEXEC
constexpr int kCloseOnExec = O_CLOEXEC;
#else
constexpr int kCloseOnExec = 0;
#endif

// Plain POSIX writes: TempDir::write per file would make the set-up the slowest part
// of the test under the sanitizers.
void fillFolder(const TempDir& folder) {
  const std::string bytes = mp3Bytes(256, id3Block("Old", "Old", "", "1990", "", 7));
  for (int i = 1; i <= kFiles; ++i) {
    if (QUAVERLY_ON_WINDOWS) {  // no sanitizers there, and open() would write text
      folder.write(oldName(i), bytes);
      continue;
    }
    const std::string path = folder.native(oldName(i));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kCloseOnExec, 0644);
    const bool ok =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path);
  }
}

// Records what the status line showed each time it was painted, and apart from that
// the paints made at once by a status change (the throttled repaints): the window also
// paints the line whenever it handles its events between files, and those paints are
// not the run's to count.
class PaintRecorder : public QObject {
public:
  explicit PaintRecorder(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != label_ || event->type() != QEvent::Paint) return false;
    painted.push_back(label_->text());
    if (inStatusChange) immediate.push_back(label_->text());
    return false;
  }
  std::vector<QString> painted, immediate;
  bool inStatusChange = false;

private:
  QLabel* label_;
};

class ScaleTest : public WizardFixture {
protected:
  void SetUp() override {
    WizardFixture::SetUp();
    useShippedTemplate();
    fillFolder(music);
  }
};

TEST_F(ScaleTest, TenThousandFilesGoThroughEveryPageAndTheStatusLineIsPaintedSparingly) {
  start();
  type("Edit1", QString::fromStdString(music.path()));
  type("Edit4", "kv98");
  click("btnNext");
  ASSERT_EQ(window->currentPage(), 2);
  const auto* grid = find<QTableWidget>("sg");
  ASSERT_EQ(grid->rowCount(), kFiles);
  EXPECT_EQ(grid->item(0, 0)->text(), "t00001.mp3");
  EXPECT_EQ(grid->item(kFiles - 1, 0)->text(), "t10000.mp3");
  EXPECT_EQ(grid->item(kFiles - 1, 1)->text(), "010000");

  click("btnNext");
  ASSERT_EQ(window->currentPage(), 3);
  EXPECT_EQ(grid->rowCount(), kFiles);
  click("btnPreview");
  const auto* list = find<QListWidget>("lf");
  ASSERT_EQ(list->count(), kFiles);
  std::vector<std::string> newNames;
  for (int r = 1; r <= kFiles; ++r)
    newNames.push_back(newName(project.naming, project.tracks.row(r)));
  EXPECT_EQ(list->item(0)->text(), QString::fromStdString(project.previewLines.front()));
  EXPECT_EQ(list->item(kFiles - 1)->text(), QString::fromStdString(project.previewLines.back()));
  EXPECT_NE(list->item(kFiles - 1)->text().indexOf(QString::fromStdString(newNames.back())), -1);

  // Every status change that reaches the window (the run, on its own thread, passes on
  // one per interval at most), counted on its way to the window's own handler.
  std::vector<std::string> changes;
  std::function<void()> windowHandler = project.onStatusChanged;
  ASSERT_TRUE(windowHandler);
  auto* status = find<QLabel>("ls");
  QCoreApplication::processEvents();  // no pending paint may count as one of the run's
  PaintRecorder recorder(status);
  project.onStatusChanged = [&] {
    changes.push_back(project.statusText);
    recorder.inStatusChange = true;
    windowHandler();
    recorder.inStatusChange = false;
  };
  boxes.clear();
  QElapsedTimer run;
  run.start();
  click("btnMakeRelease");
  const qint64 runMs = run.elapsed();
  const std::vector<QString> duringRun = recorder.immediate;
  project.onStatusChanged = windowHandler;

  ASSERT_EQ(boxes.size(), 1u);  // the confirmation only, no error
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes.back(), "All Done.");

  // Each immediate repaint shows the status just set, at most one per interval, and a
  // run this long is shown on its way rather than only at its first step.
  EXPECT_GE(duringRun.size(), 2u);
  EXPECT_LE(static_cast<qint64>(duringRun.size()), runMs / kRepaintIntervalMs + 1);
  EXPECT_LE(duringRun.size(), changes.size());
  for (const QString& text : duringRun)
    EXPECT_NE(std::find(changes.begin(), changes.end(), text.toStdString()), changes.end())
        << text.toStdString();
  EXPECT_NE(std::find_if(duringRun.begin(), duringRun.end(),
                         [](const QString& text) { return text.startsWith("Creating "); }),
            duringRun.end());

  // The last status waits for the next ordinary paint.
  EXPECT_EQ(status->text(), "All Done.");
  QCoreApplication::processEvents();
  ASSERT_FALSE(recorder.painted.empty());
  EXPECT_EQ(recorder.painted.back(), "All Done.");

  size_t missing = 0, left = 0;
  for (int i = 1; i <= kFiles; ++i) {
    missing += !music.exists(newNames[static_cast<size_t>(i - 1)]);
    left += music.exists(oldName(i));
  }
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(music.exists("release.nfo"));
  const std::string last = music.read(newNames.back());
  ASSERT_EQ(last.size(), 256u + 128u);
  EXPECT_EQ(last.substr(0, 256), mp3Bytes(256));
  EXPECT_EQ(last.substr(256, 3), "TAG");
  EXPECT_EQ(last.substr(256 + 3, 5), "Title");
}

}  // namespace
}  // namespace quaverly::test
