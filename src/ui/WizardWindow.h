#pragma once
#include <QWidget>
#include <memory>
#include <string>

class QPushButton;
class QStackedWidget;

namespace quaverly {

class FieldBindings;
class InterruptedBar;
class NfoDetailsDialog;
class NfoPreviewWindow;
class PageOne;
class PageThree;
class PageTwo;
struct ReleaseProject;

// The wizard window (form TForm1): three pages over the one ReleaseProject.
class WizardWindow : public QWidget {
public:
  // Creates the window over the project: page 1 current, the grid's heading row
  // filled, project.settings opened on SettingsDirectory() + "quaverly.ini" and loaded
  // into the project and the controls. The template list is filled at the first show.
  explicit WizardWindow(ReleaseProject& project, QWidget* parent = nullptr);
  ~WizardWindow() override;

  int currentPage() const;  // 1 to 3
  // The source folder as if typed into Edit1: the field, its stored key and the box.
  // The bytes are kept as given, also when they are not UTF-8.
  void setSourceFolder(const std::string& folder);

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The close box asks what Cancel asks: closing drops the typed grid and NFO details.
  void closeEvent(QCloseEvent* event) override;
  // A folder dropped anywhere on the window becomes the folder, as if typed.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Back in the window, the interrupted bar looks at the record again (the folder may
  // have gone meanwhile).
  void changeEvent(QEvent* event) override;

private:
  void placeBottomRow();
  void setTabOrder() const;
  void watchActions();
  void followNameFields();
  void takeDropsFromEditBoxes();
  bool takeDrag(QDropEvent* event);
  void loadSettings();
  void goNext();
  void goBack();
  void setNavigationButtons();
  void placeInterruptedBar();
  void showPage(int page);
  void showAbout();
  void askToClose();
  void showNfoDetails();
  void showNfoPreview();
  // Moves a window of its own beside this one.
  void placeBeside(QWidget* other);
  void watchWhatTheNfoIsMadeOf();

  ReleaseProject& project_;
  std::unique_ptr<FieldBindings> bindings_;
  QStackedWidget* pages_;
  PageOne* pageOne_;
  PageTwo* pageTwo_;
  PageThree* pageThree_;
  NfoDetailsDialog* nfoDialog_;
  NfoPreviewWindow* nfoPreview_ = nullptr;  // made at its first opening
  InterruptedBar* interruptedBar_;
  QPushButton *about_, *back_, *next_, *cancel_;
  bool templatesListed_ = false;
};

}  // namespace quaverly
