// Renders the three wizard pages, the NFO Extensions dialog and the NFO preview to PNG
// files, driving the real window over a small demonstration folder, and page 1 once
// more under a dark desktop palette; or the bar of a stopped release and page 3 after
// finishing it. Used by scripts/screenshots.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "DarkPalette.h"
#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "ui/LatestOnlyWorker.h"
#include "ui/MessageBoxes.h"
#include "ui/NfoPreviewWindow.h"
#include "ui/WizardWindow.h"

namespace {

// A track of `frames` frames of 320 kbps at 48 kHz (24 ms each) as LAME writes it: an
// Info header with its LAME tag in the first frame, then the frames.
QByteArray demoAudio(int frames) {
  constexpr int kFrameLength = 960;
  QByteArray frame(kFrameLength, '\x55');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\xE4';
  frame[3] = '\x00';
  QByteArray first(kFrameLength, '\0');
  first.replace(0, 4, frame.left(4));
  const auto putBigEndian = [&first](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) first[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  first.replace(36, 4, "Info");
  putBigEndian(40, 0x0F);
  putBigEndian(44, static_cast<quint32>(frames));
  putBigEndian(48, static_cast<quint32>(frames * kFrameLength));
  first.replace(36 + 120, 9, "LAME3.100");
  return first + frame.repeated(frames - 1);
}

QByteArray demoMp3(const QByteArray& title, int frames) {
  const QByteArray bytes = demoAudio(frames);
  QByteArray tag = "TAG" + title.leftJustified(30, ' ') +
                   QByteArray("Demo").leftJustified(30, ' ') + QByteArray(30, ' ') + "1998" +
                   QByteArray(30, ' ') + '\x0c';
  return bytes + tag;
}

template <typename Control>
Control* control(QWidget* window, const char* name) {
  auto* found = window->findChild<Control*>(name);
  if (!found) std::fprintf(stderr, "no control %s\n", name);
  return found;
}

// Preview Filenames plans off the window's thread and shows the list when it is done.
void preview(QWidget* window) {
  control<QPushButton>(window, "btnPreview")->click();
  const auto* planning = control<quaverly::LatestOnlyWorker>(window, "previewPlanning");
  while (planning && planning->busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool save(QWidget* widget, const QString& path) {
  QApplication::processEvents();
  if (widget->grab().save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// Page 1 under a dark desktop palette, with the About box (which follows the desktop)
// over it: the window keeps its own light look, since its picture is light.
bool saveDark(QWidget* window, const QString& path) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(quaverly::test::darkPalette());
  QApplication::processEvents();
  QImage shot = window->grab().toImage();
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    QApplication::processEvents();
    QPainter p(&shot);
    const QPixmap boxShot = box->grab();
    // The painter counts in the window's own pixels, which a scaled screen multiplies.
    const QSizeF room = shot.deviceIndependentSize() - boxShot.deviceIndependentSize();
    p.drawPixmap(QPointF(room.width() / 2, room.height() / 2), boxShot);
    box->close();
  });
  control<QPushButton>(window, "btnAbout")->click();
  QApplication::setPalette(before);
  if (shot.save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// A release stopped after two of its files, then a new window on the folder: its bar,
// and page 3 once Finish has run.
bool saveInterrupted(const std::string& folder, const QString& output) {
  quaverly::platform::SetMessageBoxHandler(
      [](const std::string&, const std::string&, unsigned) { return quaverly::platform::IDYES; });
  {
    quaverly::ReleaseProject run;
    run.sourceFolder = folder;
    run.naming.groupId = "kv98";
    run.defaultArtist = "Lumen Drift";
    run.writeNfo = false;
    quaverly::prepare(run);
    run.onProgress = [](int done, int) { return done < 2; };
    quaverly::makeRelease(run);
  }
  quaverly::ReleaseProject project;
  quaverly::WizardWindow window(project);
  project.nfo = quaverly::createNfoDetails();
  window.setSourceFolder(folder);
  control<QComboBox>(&window, "Edit4")->setEditText("kv98");
  control<QLineEdit>(&window, "Edit2")->setText("Lumen Drift");
  window.show();
  bool saved = save(&window, output + "/interrupted-bar.png");
  control<QPushButton>(&window, "btnFinishRelease")->click();
  // The preview of the folder as it is now, which the page plans on its own.
  auto* list = control<QListWidget>(&window, "lf");
  QElapsedTimer waited;
  waited.start();
  while (list && list->count() == 0 && waited.elapsed() < 5000) QApplication::processEvents();
  saved &= save(&window, output + "/page3-adwaita-dark.png");
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // --dark renders every picture under the dark desktop palette, to look them over;
  // --interrupted renders the bar of a stopped run and page 3 (under the style given).
  const bool allDark = argc == 4 && QString(argv[1]) == "--dark";
  const bool interrupted = argc == 4 && QString(argv[1]) == "--interrupted";
  if (argc != 3 && !allDark && !interrupted) {
    std::fprintf(stderr, "usage: %s [--dark | --interrupted] <templates folder> <output folder>\n",
                 argv[0]);
    return 2;
  }
  if (allDark) QApplication::setPalette(quaverly::test::darkPalette());
  const QString templates = argv[argc - 2], output = argv[argc - 1];
  QTemporaryDir programFolder;
  // A folder name that reads well in the picture; made here and removed at the end.
  QDir musicFolder(QDir::tempPath() + "/Music/Lumen Drift - Night Signals");
  if (musicFolder.exists()) {
    std::fprintf(stderr, "%s exists already\n", qPrintable(musicFolder.path()));
    return 1;
  }
  musicFolder.mkpath(".");
  for (const QString& name : QDir(templates).entryList({"*.qvt"}, QDir::Files))
    QFile::copy(templates + "/" + name, programFolder.filePath(name));
  const char* titles[] = {"Morning Light", "Harbour Lights", "Slow Tide",
                          "Afterglow",     "Paper Planes",   "Night Bus"};
  const int frames[] = {10708, 9125, 12333, 8050, 11040, 13500};  // 4:17, 3:39, ...
  int number = 1;
  for (const char* title : titles) {
    QFile file(
        musicFolder.filePath(QString("%1 - %2.mp3").arg(number, 2, 10, QChar('0')).arg(title)));
    if (file.open(QIODevice::WriteOnly)) file.write(demoMp3(title, frames[number - 1]));
    ++number;
  }
  quaverly::platform::SetProgramPathForTesting(programFolder.filePath("quaverly").toStdString());
  quaverly::platform::SetMessageBoxHandler(
      [](const std::string&, const std::string&, unsigned) { return quaverly::platform::IDNO; });

  if (interrupted) {
    const bool done = saveInterrupted(musicFolder.path().toStdString(), output);
    musicFolder.removeRecursively();
    return done ? 0 : 1;
  }

  quaverly::ReleaseProject project;
  quaverly::WizardWindow window(project);
  project.nfo = quaverly::createNfoDetails();
  window.show();

  control<QLineEdit>(&window, "Edit1")->setText(musicFolder.path());
  control<QLineEdit>(&window, "Edit2")->setText("Lumen Drift");
  control<QLineEdit>(&window, "Edit3")->setText("Night Signals");
  control<QComboBox>(&window, "Edit4")->setEditText("kv98");
  control<QLineEdit>(&window, "eComment")->setText("ripped with care");
  bool saved = save(&window, output + "/page1-settings.png");
  quaverly::installMessageBoxes();
  saved &= saveDark(&window, output + "/page1-dark-theme.png");
  quaverly::platform::SetMessageBoxHandler(
      [](const std::string&, const std::string&, unsigned) { return quaverly::platform::IDNO; });

  control<QPushButton>(&window, "btnNext")->click();
  // The titles read from the file names, as Fill from Names gives them.
  control<QComboBox>(&window, "eNamesPattern")->setEditText("%track% - %title%");
  control<QPushButton>(&window, "btnFillFromNames")->click();
  saved &= save(&window, output + "/page2-tracklist.png");
  control<QPushButton>(&window, "btnPrepare")->click();  // the later pictures start afresh

  control<QPushButton>(&window, "btnNext")->click();
  preview(&window);
  project.setStatus("Creating 01_lumen_drift_-_night_signals__kv98.mp3");
  saved &= save(&window, output + "/page3-make-release.png");

  // The same page once the preview finds trouble: two rows that end up with one name,
  // and a title longer than the tag holds.
  auto* grid = control<QTableWidget>(&window, "sg");
  const char* edited[] = {"Morning Light", "Harbour Lights",
                          "Slow Tide",     "Afterglow",
                          "Afterglow",     "Night Bus (Extended Version for the Last Ride Home)"};
  for (int row = 0; row < grid->rowCount() && row < 6; ++row)
    grid->item(row, 3)->setText(edited[row]);
  control<QComboBox>(&window, "Edit5")->setEditText("%artist% - %title% (%remix%).mp3");
  preview(&window);
  project.setStatus("");
  saved &= save(&window, output + "/page3-findings.png");

  auto* dialog = window.findChild<QWidget*>("TForm2");
  dialog->show();
  saved &= save(dialog, output + "/nfo-extensions.png");
  dialog->hide();

  control<QPushButton>(&window, "btnPreviewNfo")->click();
  auto* preview = window.findChild<quaverly::NfoPreviewWindow*>("nfoPreview");
  while (preview && preview->isRefreshing())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  saved &= preview && save(preview, output + "/nfo-preview.png");
  musicFolder.removeRecursively();
  return saved ? 0 : 1;
}
