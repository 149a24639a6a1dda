#include <QApplication>
#include <QWidget>

#include "core/ReleaseProject.h"
#include "core/TextUtil.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quaverly");
  quaverly::ReleaseProject project;
  project.settings.open(quaverly::ProgramDirectory() + "quaverly.ini");
  project.settings.load(project);
  project.nfo = quaverly::createNfoDetails();
  QWidget window;
  window.setWindowTitle("Quaverly");
  window.resize(716, 408);
  window.show();
  return app.exec();
}
