#include "ui/PageThree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "project/ReleaseProject.h"
#include "naming/FileNaming.h"
#include "release/ReleaseBuilder.h"
#include "release/ReleasePlan.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/PageLayout.h"
#include "ui/PreviewFindings.h"
#include "ui/TrackGrid.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

constexpr int pageWidth = 707;
// A run over thousands of files changes the status for every file; painting each
// change would cost more than the work, while a person cannot read faster than this.
constexpr qint64 statusRepaintInterval = 15;

QPushButton* makeButton(QWidget* page, const char* name, const QString& caption, QRect at) {
  auto* button = new QPushButton(caption, page);
  button->setObjectName(name);
  button->setGeometry(at);
  return button;
}

}  // namespace

PageThree::PageThree(ReleaseProject& project, FieldBindings& bindings, TrackGrid& grid,
                     std::function<void()> configureNfo, std::function<void()> previewNfo,
                     QWidget* parent)
    : PictureBackdrop(parent), project_(project), grid_(grid) {
  placeControls();

  NamingOptions& naming = project.naming;
  bindings.bindText(namePattern_, naming.namePattern, Setting::namePattern);
  bindings.bindSwitch(switches_[0], naming.spaceToUnderscore, Setting::spaceToUnderscore);
  bindings.bindSwitch(switches_[1], naming.tripleToDouble, Setting::tripleToDouble);
  bindings.bindSwitch(switches_[2], naming.dropEmptyParens, Setting::dropEmptyParens);
  bindings.bindSwitch(switches_[3], naming.doubleToSingle, Setting::doubleToSingle);
  bindings.bindSwitch(switches_[4], naming.lowerCase, Setting::lowerCase);
  bindings.bindSwitch(switches_[5], naming.tidyExtension, Setting::tidyExtension);

  connect(preview_, &QPushButton::clicked, this, [this] {
    guarded([&] { showPreview(previewRelease(project_)); });
  });
  connect(configureNfo_, &QPushButton::clicked, this,
          [configureNfo = std::move(configureNfo)] { guarded(configureNfo); });
  connect(previewNfo_, &QPushButton::clicked, this,
          [previewNfo = std::move(previewNfo)] { guarded(previewNfo); });
  connect(makeRelease_, &QPushButton::clicked, this,
          [this] { guarded([&] { makeRelease(project_); }); });
  project_.onStatusChanged = [this] { showStatus(); };
}

PageThree::~PageThree() {
  project_.onStatusChanged = nullptr;
}

void PageThree::placeControls() {
  auto* title = placeLabel(this, "Options / Make Release", 0, 10, titleFont());
  title->move((pageWidth - title->width()) / 2, 10);

  auto* strip = new QFrame(this);
  strip->setFrameStyle(QFrame::Box | QFrame::Sunken);
  strip->setGeometry(16, 32, 675, 35);
  namePattern_ = new QComboBox(strip);
  namePattern_->setObjectName("Edit5");
  namePattern_->setEditable(true);
  namePattern_->setInsertPolicy(QComboBox::NoInsert);
  namePattern_->setCompleter(nullptr);
  for (const char* preset : namePatternPresets) namePattern_->addItem(preset);
  namePattern_->setGeometry(150, 7, 500, editHeight);
  labelBefore(namePattern_, "File-Format:");

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  paintGreen(panel);
  panel->setGeometry(16, 74, 675, 52);
  struct Switch {
    int index;
    const char* name;
    const char* caption;
    int x, y;
  };
  const Switch layout[] = {
      {3, "c3", "Change \"__\" to \"_\"", 40, 8},
      {1, "c1", "Change \"___\" to \"__\"", 268, 8},
      {2, "c2", "Change \"()\" to \"\"", 496, 8},
      {0, "c0", "Change \" \" to \"_\"", 40, 28},
      {4, "c4", "\"uppercase to lowercase\"", 268, 28},
      {5, "c5", "Change \"_.mp3\" to \".mp3\"", 496, 28},
  };
  for (const Switch& s : layout) {
    auto* box = new QCheckBox(s.caption, panel);
    box->setObjectName(s.name);
    box->setGeometry(s.x, s.y, 170, 17);
    switches_[s.index] = box;
  }

  constexpr int column = (pageWidth - 446) / 2;
  preview_ = makeButton(this, "btnPreview", "&Preview Filenames", QRect(column, 132, 150, 25));
  configureNfo_ = makeButton(this, "b1", "Configure &NFO File", QRect(column + 156, 132, 150, 25));
  previewNfo_ = makeButton(this, "btnPreviewNfo", "Pre&view NFO", QRect(column + 312, 132, 134, 25));
  previewNfo_->setAccessibleName("Preview NFO");

  previewList_ = new QListWidget(this);
  previewList_->setObjectName("lf");
  previewList_->setGeometry(column, 161, 446, 118);
  previewList_->setUniformItemSizes(true);
  previewList_->setIconSize(QSize(12, 12));  // a warning mark must not make its line taller

  findingsSummary_ = new QLabel(this);
  findingsSummary_->setObjectName("lFindings");
  findingsSummary_->setGeometry(column, 280, 446, 15);
  QPalette warning = findingsSummary_->palette();
  warning.setColor(QPalette::WindowText, QColor(176, 72, 0));
  findingsSummary_->setPalette(warning);

  auto* ready = placeLabel(this,
                           "If you are ready then, press \"Make Release\" to proceed and "
                           "finish!",
                           0, 298, dialogFont());
  ready->move((pageWidth - ready->width()) / 2, 298);
  makeRelease_ = makeButton(this, "btnMakeRelease", "Make &Release",
                            QRect((pageWidth - 140) / 2, 314, 140, 25));
  makeRelease_->setFont(headingFont());

  status_ = new QLabel(this);
  status_->setObjectName("ls");
  status_->setGeometry(column, 343, 445, 16);
  status_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  status_->setTextFormat(Qt::PlainText);  // a file name is never markup
}

std::vector<QWidget*> PageThree::tabOrder() const {
  return {namePattern_, switches_[1], switches_[2], switches_[3], switches_[0], switches_[4],
          switches_[5], preview_,     makeRelease_, previewList_, configureNfo_, previewNfo_};
}

void PageThree::setConfigureNfoVisible(bool visible) {
  configureNfo_->setVisible(visible);
  previewNfo_->setVisible(visible);
}

void PageThree::showPreview(const ReleasePlan& plan) {
  previewList_->setUpdatesEnabled(false);
  previewList_->clear();
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(project_.previewLines.size()));
  for (const std::string& line : project_.previewLines) lines << toQt(line);
  previewList_->addItems(lines);
  // The list keeps exactly the preview lines; what the plan does otherwise is shown
  // beside them.
  markPreviewEntries(previewList_, plan);
  findingsSummary_->setText(findingsSummary(plan));
  findingsSummary_->setToolTip(findingsDetails(plan));
  grid_.markCutTags(plan);
  previewList_->setUpdatesEnabled(true);
}

void PageThree::showStatus() {
  status_->setText(toQt(project_.statusText));
  if (sinceStatusRepaint_.isValid() && sinceStatusRepaint_.elapsed() < statusRepaintInterval)
    return;
  status_->repaint();
  sinceStatusRepaint_.start();
}

}  // namespace quaverly
