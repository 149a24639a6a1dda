/*
 * Starts the program in stages, each able to end it before the next costs anything. Help, version
 * and usage errors are answered without Qt, with exit codes 0, 0 and 2; a missing display gives 1.
 * Only then are the application, its message boxes, the project and the window set up, and the
 * event loop's result becomes the exit code.
 */
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "ui/AppIcon.h"
#include "ui/MessageBoxes.h"
#include "ui/WizardWindow.h"

namespace {

// A variable that is set but empty counts as unset.
bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Qt aborts when it finds no display; say what to do instead.
bool displayReachable() {
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  using quaverly::CommandLine;
  const CommandLine line = quaverly::parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::help: std::fputs(quaverly::helpText().c_str(), stdout); return 0;
    case CommandLine::Action::version:
      std::fputs(quaverly::versionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "quaverly: %s\n%s", line.error.c_str(), quaverly::usageText().c_str());
      return 2;
    case CommandLine::Action::start: break;
  }
  if (!displayReachable()) {
    std::fputs("no display: set DISPLAY or run under xvfb-run\n", stderr);
    return 1;
  }

  // Qt sees only the program name: the arguments are the program's own.
  int qtArgc = 1;
  // QApplication keeps a reference to the count and uses argv later, so both must live as long as
  // app.
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("Quaverly");
  QGuiApplication::setDesktopFileName(quaverly::kDesktopId);
  QApplication::setWindowIcon(quaverly::appIcon());
  quaverly::installMessageBoxes();

  // Declared before the window, so that it is destroyed after it.
  quaverly::ReleaseProject project;
  quaverly::WizardWindow window(project);  // loads the settings
  // Comes after the settings are loaded, so that the folder given on the command line has the last
  // word.
  if (line.folder) window.setSourceFolder(*line.folder);
  project.nfo = quaverly::createNfoDetails();
  window.show();
  return app.exec();
}
