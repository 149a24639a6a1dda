#include <QApplication>

#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "ui/MessageBoxes.h"
#include "ui/WizardWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quaverly");
  quaverly::installMessageBoxes();

  quaverly::ReleaseProject project;
  quaverly::WizardWindow window(project);  // loads the settings
  project.nfo = quaverly::createNfoDetails();
  window.show();
  return app.exec();
}
