#include "ui/WizardWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <algorithm>
#include <optional>

#include "actions/FolderActions.h"
#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/TemplateSettings.h"
#include "ui/AppIcon.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/FocusRing.h"
#include "ui/FolderDrop.h"
#include "ui/InterruptedBar.h"
#include "ui/NfoDetailsDialog.h"
#include "ui/NfoPreviewWindow.h"
#include "ui/PageOne.h"
#include "ui/PageThree.h"
#include "ui/PageTwo.h"
#include "ui/PictureBackdrop.h"
#include "ui/TemplateList.h"
#include "ui/TrackGrid.h"
#include "ui/WindowPalette.h"
#include "ui/WizardStyle.h"

namespace quaverly {

namespace {

constexpr int clientWidth = 716, clientHeight = 408;
constexpr int pageWidth = 707, pageHeight = 365;

QPushButton* makeButton(QWidget* window, const char* name, const QString& caption, int x) {
  auto* button = new QPushButton(caption, window);
  button->setObjectName(name);
  button->setGeometry(x, 377, 75, 25);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

WizardWindow::WizardWindow(ReleaseProject& project, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      project_(project),
      bindings_(std::make_unique<FieldBindings>(project)) {
  setObjectName("TForm1");
  setWindowTitle(".-. Quaverly 1.1 .-. by tallow_k .-.");
  setWindowIcon(appIcon());
  setFont(dialogFont());
  setPalette(windowPalette());
  setFixedSize(clientWidth, clientHeight);
  setAcceptDrops(true);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName("pages");
  pages_->setGeometry(4, 2, pageWidth, pageHeight);
  pageOne_ = new PageOne(
      project, *bindings_,
      [this] { pageThree_->setConfigureNfoVisible(pageOne_->writeNfoChecked()); }, pages_);
  nfoDialog_ = new NfoDetailsDialog(project.nfo, this);
  pageTwo_ = new PageTwo(project, *bindings_, pages_);
  pageThree_ = new PageThree(
      project, *bindings_, *pageTwo_->grid(), [this] { showNfoDetails(); },
      [this] { showNfoPreview(); }, pages_);
  pages_->addWidget(pageOne_);
  pages_->addWidget(pageTwo_);
  pages_->addWidget(pageThree_);
  pages_->setCurrentWidget(pageOne_);

  placeInterruptedBar();
  placeBottomRow();
  setTabOrder();
  setNavigationButtons();
  watchActions();
  followNameFields();
  takeDropsFromEditBoxes();
  new FocusRing(this);
  loadSettings();
  pageThree_->showRecord();
  watchWhatTheNfoIsMadeOf();
  keepWizardStyle(this);
  pageOne_->folderBox()->setFocus();
}

WizardWindow::~WizardWindow() = default;

void WizardWindow::placeInterruptedBar() {
  // Over the top of the page area, whatever page is shown.
  interruptedBar_ = new InterruptedBar(this, pageWidth);
  interruptedBar_->move(pages_->pos());
  pageThree_->setInterruptedBar(interruptedBar_);
  // Finish and Undo run on page 3, where the run shows its progress and Stop.
  const auto onPageThree = [this](FolderAction action) {
    guarded([&] { showPage(3); });
    pageThree_->runFolderAction(action);
  };
  connect(interruptedBar_->finishButton(), &QPushButton::clicked, this,
          [onPageThree] { onPageThree(FolderAction::finishRelease); });
  connect(interruptedBar_->undoButton(), &QPushButton::clicked, this,
          [onPageThree] { onPageThree(FolderAction::undoRelease); });
}

void WizardWindow::placeBottomRow() {
  auto* line = new QFrame(this);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setGeometry(4, 368, clientWidth - 8, 2);

  about_ = makeButton(this, "btnAbout", "&About", 8);
  back_ = makeButton(this, "btnBack", "< &Back", clientWidth / 2 - 75);
  next_ = makeButton(this, "btnNext", "&Next >", clientWidth / 2);
  cancel_ = makeButton(this, "btnCancel", "&Cancel", clientWidth - 8 - 75);
  next_->setFont(headingFont());

  connect(about_, &QPushButton::clicked, this, [this] { guarded([&] { showAbout(); }); });
  connect(back_, &QPushButton::clicked, this, [this] { guarded([&] { goBack(); }); });
  connect(next_, &QPushButton::clicked, this, [this] { guarded([&] { goNext(); }); });
  connect(cancel_, &QPushButton::clicked, this, [this] { guarded([&] { askToClose(); }); });
}

void WizardWindow::setTabOrder() const {
  // One chain over every page; Tab skips the controls of the pages not shown.
  std::vector<QWidget*> order{interruptedBar_->finishButton(), interruptedBar_->undoButton()};
  const std::vector<QWidget*> first = pageOne_->tabOrder();
  order.insert(order.end(), first.begin(), first.end());
  for (const auto& page : {pageTwo_->tabOrder(), pageThree_->tabOrder()})
    order.insert(order.end(), page.begin(), page.end());
  order.insert(order.end(), {about_, back_, next_, cancel_});  // as the row reads
  // In one pass, from the first control on: re-linking a part of the chain later tore
  // the editable boxes (which carry their line edit in the chain) out of place.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void WizardWindow::watchActions() {
  // Buttons whose action has nothing to do with the last run's status.
  const QStringList keepStatus{"btnAbout", "btnBack",   "btnNext", "btnCancel",
                               "btnStop",  "btnBrowse", "b1"};
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    if (button->window() != this) continue;
    const bool clearsStatus =
        qobject_cast<QPushButton*>(button) && !keepStatus.contains(button->objectName());
    // `pressed` comes before the action: by mouse, and also by an access key, which
    // leaves a cell editor open that would later write its text over the action's.
    connect(button, &QAbstractButton::pressed, this, [this, clearsStatus] {
      pageTwo_->grid()->commitOpenEditor();
      if (clearsStatus && !pageThree_->running()) project_.setStatus("");
    });
  }
}

void WizardWindow::followNameFields() {
  const auto soon = [this] { pageThree_->previewSoon(); };
  connect(findChild<QComboBox*>("Edit4"), &QComboBox::editTextChanged, this, soon);
  connect(findChild<QCheckBox*>("cID3"), &QCheckBox::toggled, this, soon);
  connect(pageTwo_->grid(), &TrackGrid::cellEdited, this, soon);
  // Prepare and whatever else page 2 offers fill the rows anew.
  for (QPushButton* button : pageTwo_->findChildren<QPushButton*>())
    connect(button, &QPushButton::clicked, this, soon);
  connect(pageOne_->folderBox(), &QLineEdit::textChanged, this,
          [this] { pageThree_->folderChanged(); });
}

void WizardWindow::takeDropsFromEditBoxes() {
  // An edit box would take a dropped folder as the text of its address.
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    if (edit->window() == this) edit->installEventFilter(this);
}

void WizardWindow::loadSettings() {
  guarded([&] {
    project_.settings.open(SettingsDirectory() + "quaverly.ini");
    project_.settings.load(project_);
  });
  bindings_->showFields();
}

void WizardWindow::setSourceFolder(const std::string& folder) {
  guarded([&] {
    project_.sourceFolder = folder;
    project_.settings.store(project_, Setting::sourceFolder);
  });
  bindings_->showFields();  // quietly, as the settings are shown
  pageThree_->folderChanged();
}

int WizardWindow::currentPage() const {
  return pages_->currentIndex() + 1;
}

void WizardWindow::setNavigationButtons() {
  back_->setEnabled(currentPage() != 1);
  next_->setEnabled(currentPage() != 3);
}

void WizardWindow::goNext() {
  if (currentPage() == 3) return;
  // The page changes first, so that a failing Prepare still leaves the user there.
  pages_->setCurrentIndex(pages_->currentIndex() + 1);
  setNavigationButtons();
  pageTwo_->prepareIfEmpty();
  pageThree_->previewSoon();
}

void WizardWindow::goBack() {
  if (currentPage() == 1) return;
  pages_->setCurrentIndex(pages_->currentIndex() - 1);
  setNavigationButtons();
}

void WizardWindow::showPage(int page) {
  pages_->setCurrentIndex(page - 1);
  setNavigationButtons();
}

void WizardWindow::showAbout() {
  using namespace platform;
  MessageBoxA(
      "Quaverly 1.1\r\n"
      "by tallow_k for all da rippers out there.\r\n"
      "\r\n"
      "Release Date: o2-Nov-98\r\n"
      "\r\n"
      "MIT licence. Report problems at https://github.com/quaverly/quaverly/issues "
      "(the README's \"Reporting problems\" says what to include).",
      "Quaverly 1.1", MB_ICONINFORMATION | MB_OK);
}

void WizardWindow::askToClose() {
  close();  // the question is asked on the way
}

void WizardWindow::closeEvent(QCloseEvent* event) {
  using namespace platform;
  // Mid-run the files are half done; Stop ends the run, and then the window closes.
  if (pageThree_->running()) {
    event->ignore();
    return;
  }
  bool yes = false;
  guarded([&] {
    yes = MessageBoxA("Are you sure you want to close the quaverly now?", "Close",
                      MB_ICONQUESTION | MB_YESNO) == IDYES;
  });
  if (yes)
    event->accept();
  else
    event->ignore();
}

bool WizardWindow::takeDrag(QDropEvent* event) {
  const std::optional<QString> folder =
      pageThree_->running() ? std::nullopt : droppedFolder(event->mimeData());
  if (!folder) {
    event->ignore();
    return false;
  }
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) pageOne_->setFolder(*folder);
  return true;
}

void WizardWindow::dragEnterEvent(QDragEnterEvent* event) {
  takeDrag(event);
}

void WizardWindow::dragMoveEvent(QDragMoveEvent* event) {
  takeDrag(event);
}

void WizardWindow::dropEvent(QDropEvent* event) {
  takeDrag(event);
}

bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drag = static_cast<QDropEvent*>(event);
    // Text dragged between the boxes stays theirs; addresses are the window's.
    if (drag->mimeData()->hasUrls()) {
      takeDrag(drag);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WizardWindow::showNfoDetails() {
  const std::optional<TemplateSettings> settings = templateSettingsOf(project_.templateName);
  nfoDialog_->setNotesWidth(settings ? settings->relnotes : 0);
  nfoDialog_->exec();
}

void WizardWindow::showNfoPreview() {
  const bool first = !nfoPreview_;
  if (first) nfoPreview_ = new NfoPreviewWindow(project_, this);
  nfoPreview_->show();
  if (first) placeBeside(nfoPreview_);  // shown, it has the size it keeps
  nfoPreview_->raise();
  nfoPreview_->activateWindow();
}

void WizardWindow::watchWhatTheNfoIsMadeOf() {
  // Every edit of this window and of the NFO dialog (template, grid cells, details,
  // notes) and every button that fills the grid may change the NFO. The open preview
  // renders again once they pause; an edit that does not touch the NFO costs one
  // rendering that shows the same text.
  auto changed = [this] {
    if (nfoPreview_) nfoPreview_->scheduleRefresh();
  };
  for (auto* edit : findChildren<QLineEdit*>())
    connect(edit, &QLineEdit::textChanged, this, changed);
  for (auto* box : findChildren<QComboBox*>())
    connect(box, &QComboBox::currentTextChanged, this, changed);
  for (auto* notes : findChildren<QPlainTextEdit*>())
    connect(notes, &QPlainTextEdit::textChanged, this, changed);
  connect(pageTwo_->grid(), &TrackGrid::cellEdited, this, changed);
  for (auto* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, changed);
}

void WizardWindow::placeBeside(QWidget* other) {
  // Right of the wizard where the screen has room, else left of it; where neither side
  // has room, the wizard moves over so that both stand side by side.
  const QRect wizard = frameGeometry();
  const QScreen* screen = this->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  const int frameWidth = wizard.width() - width();
  const int outerWidth = std::max(other->frameGeometry().width(), other->width() + frameWidth);
  const int top = room.isNull() ? wizard.top() : std::max(room.top(), wizard.top());
  if (room.isNull() || wizard.right() + outerWidth <= room.right()) {
    other->move(wizard.right() + 1, top);
  } else if (wizard.left() - outerWidth >= room.left()) {
    other->move(wizard.left() - outerWidth, top);
  } else if (wizard.width() + outerWidth <= room.width()) {
    const int left = room.left() + (room.width() - wizard.width() - outerWidth) / 2;
    move(left, wizard.top());
    other->move(left + wizard.width(), top);
  } else {
    other->move(room.right() + 1 - outerWidth, top);  // a screen too small for both
  }
}

void WizardWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && interruptedBar_->isVisible())
    pageThree_->showRecord();
  QWidget::changeEvent(event);
}

void WizardWindow::showEvent(QShowEvent* event) {
  if (!templatesListed_) {
    templatesListed_ = true;
    guarded([&] { pageOne_->setTemplateItems(templateNames(TemplateDirectories())); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

void WizardWindow::paintEvent(QPaintEvent*) {
  paintBackground(this);
}

}  // namespace quaverly
