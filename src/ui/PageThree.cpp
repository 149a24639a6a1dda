#include "ui/PageThree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <optional>
#include <utility>

#include "actions/FolderActions.h"
#include "actions/PlanRelease.h"
#include "actions/UndoRelease.h"
#include "core/TextUtil.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseSummary.h"
#include "release/RunCounts.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/InterruptedBar.h"
#include "ui/LatestOnlyWorker.h"
#include "ui/PageLayout.h"
#include "ui/PresetBox.h"
#include "ui/PreviewFindings.h"
#include "ui/PreviewList.h"
#include "ui/RunController.h"
#include "ui/SfvChecker.h"
#include "ui/TrackGrid.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

constexpr int pageWidth = 707;
// The preview follows typing once it pauses this long.
constexpr int previewPause = 250;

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
  placeRunControls();

  NamingOptions& naming = project.naming;
  bindings.bindText(namePattern_, naming.namePattern, Setting::namePattern);
  bindings.bindSwitch(switches_[0], naming.spaceToUnderscore, Setting::spaceToUnderscore);
  bindings.bindSwitch(switches_[1], naming.tripleToDouble, Setting::tripleToDouble);
  bindings.bindSwitch(switches_[2], naming.dropEmptyParens, Setting::dropEmptyParens);
  bindings.bindSwitch(switches_[3], naming.doubleToSingle, Setting::doubleToSingle);
  bindings.bindSwitch(switches_[4], naming.lowerCase, Setting::lowerCase);
  bindings.bindSwitch(switches_[5], naming.tidyExtension, Setting::tidyExtension);

  previewTimer_ = new QTimer(this);
  previewTimer_->setObjectName("previewRefresh");
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(previewPause);
  planner_ = new LatestOnlyWorker(this);
  planner_->setObjectName("previewPlanning");
  connect(previewTimer_, &QTimer::timeout, this, &PageThree::planPreview);
  connect(namePattern_, &QComboBox::editTextChanged, this, &PageThree::previewSoon);
  for (QCheckBox* box : switches_) connect(box, &QCheckBox::toggled, this, &PageThree::previewSoon);

  connect(preview_, &QPushButton::clicked, this, [this] {
    guarded([&] {
      runCountsShown_ = false;
      previewTimer_->stop();
      planPreview();
    });
  });
  connect(configureNfo_, &QPushButton::clicked, this,
          [configureNfo = std::move(configureNfo)] { guarded(configureNfo); });
  connect(previewNfo_, &QPushButton::clicked, this,
          [previewNfo = std::move(previewNfo)] { guarded(previewNfo); });
  connect(makeRelease_, &QPushButton::clicked, this,
          [this] { runFolderAction(FolderAction::makeRelease); });
  connect(undo_, &QPushButton::clicked, this,
          [this] { runFolderAction(FolderAction::undoRelease); });
  project_.onStatusChanged = [this] { run_->showStatus(); };
}

PageThree::~PageThree() {
  project_.onStatusChanged = nullptr;
  project_.onProgress = nullptr;
}

void PageThree::placeControls() {
  auto* title = placeLabel(this, "Options / Make Release", 0, 10, titleFont());
  title->move((pageWidth - title->width()) / 2, 10);

  auto* strip = new QFrame(this);
  strip->setFrameStyle(QFrame::Box | QFrame::Sunken);
  strip->setGeometry(16, 32, 675, 35);
  namePattern_ = new PresetBox(strip);
  namePattern_->setObjectName("Edit5");
  for (const char* preset : namePatternPresets) namePattern_->addItem(preset);
  namePattern_->setGeometry(150, 7, 500, editHeight);
  labelBefore(namePattern_, "&File-Format:");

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
  // Six captions alike but for their quotes: each access key is a letter of its own.
  const Switch layout[] = {
      {3, "c3", "C&hange \"__\" to \"_\"", 40, 8},
      {1, "c1", "Chan&ge \"___\" to \"__\"", 268, 8},
      {2, "c2", "Change \"()\" &to \"\"", 496, 8},
      {0, "c0", "Chang&e \" \" to \"_\"", 40, 28},
      {4, "c4", "\"&uppercase to lowercase\"", 268, 28},
      {5, "c5", "Change \"_.&mp3\" to \".mp3\"", 496, 28},
  };
  for (const Switch& s : layout) {
    auto* box = new QCheckBox(s.caption, panel);
    box->setObjectName(s.name);
    box->setGeometry(s.x, s.y, 170, 17);
    switches_[s.index] = box;
  }

  constexpr int column = (pageWidth - 446) / 2;
  preview_ = makeButton(this, "btnPreview", "&Preview Filenames", QRect(column, 132, 150, 25));
  // Alt+N stays with Next, which the bottom row shows on every page.
  configureNfo_ = makeButton(this, "b1", "Configure NF&O File", QRect(column + 156, 132, 150, 25));
  previewNfo_ =
      makeButton(this, "btnPreviewNfo", "Pre&view NFO", QRect(column + 312, 132, 134, 25));
  previewNfo_->setAccessibleName("Preview NFO");

  previewList_ = new PreviewList(project_.previewLines, this);
  previewList_->setGeometry(column, 161, 446, 103);
  previewList_->setAccessibleName("Preview");
  previewList_->setAccessibleDescription(
      "Each file's old name, an arrow and the new name that Make Release gives it");

  // The release as the release rules state it: tracks, play time, size, bitrate, encoder;
  // after a run, the check of the SFV file it wrote.
  releaseSummary_ = new QLabel(this);
  releaseSummary_->setObjectName("lReleaseSummary");
  releaseSummary_->setGeometry(column, 265, 446, 15);
  releaseSummary_->setTextFormat(Qt::PlainText);
  releaseSummary_->setAccessibleName("Release summary");
  sfvChecker_ = new SfvChecker(
      [this](const SfvCheck& check) {
        sfvLine_ = toQt(sfvCheckText(check));
        showSummary();
      },
      this);

  findingsSummary_ = new QLabel(this);
  findingsSummary_->setObjectName("lFindings");
  findingsSummary_->setGeometry(column, 280, 446, 15);
  findingsSummary_->setAccessibleName("Preview findings");
  QPalette warning = findingsSummary_->palette();
  warning.setColor(QPalette::WindowText, QColor(176, 72, 0));
  findingsSummary_->setPalette(warning);

  ready_ = placeLabel(this,
                      "If you are ready then, press \"Make Release\" to proceed and "
                      "finish!",
                      0, 298, dialogFont());
  ready_->move((pageWidth - ready_->width()) / 2, 298);
  makeRelease_ = makeButton(this, "btnMakeRelease", "Make &Release",
                            QRect((pageWidth - 140) / 2, 314, 140, 25));
  makeRelease_->setFont(headingFont());
  // To the left of Make Release from the column's edge, as Stop stands to its right
  // during a run; Alt+U is taken by the lower-case switch.
  undo_ = makeButton(this, "btnUndoRelease", "Undo &Last Release",
                     QRect(column, 314, makeRelease_->x() - 8 - column, 25));
  undo_->setAccessibleName("Undo Last Release");
  undo_->setAccessibleDescription(
      "Puts back the old names and tags, the NFO file and the playlist of the last Make "
      "Release in this folder");
  undo_->setEnabled(false);

  status_ = new QLabel(this);
  status_->setObjectName("ls");
  status_->setGeometry(column, 343, 445, 16);
  status_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  status_->setTextFormat(Qt::PlainText);  // a file name is never markup
  status_->setAccessibleName("Status");
  status_->setAccessibleDescription("What Make Release is doing, or how it ended");
}

void PageThree::placeRunControls() {
  constexpr int column = (pageWidth - 446) / 2;
  // In the place of the line that invites to Make Release, while the run goes on.
  auto* progress = new QProgressBar(this);
  progress->setObjectName("progress");
  progress->setGeometry(column, 296, 446, 16);
  progress->setTextVisible(true);
  progress->setFormat("%v of %m files");
  progress->setAccessibleName("Files done");
  progress->hide();
  stop_ = makeButton(this, "btnStop", "&Stop", QRect((pageWidth + 140) / 2 + 8, 314, 75, 25));
  stop_->setAccessibleDescription("Ends Make Release after the file it is working on");
  stop_->hide();
  run_ = new RunController(project_, this, {ready_, status_, makeRelease_, progress, stop_});
}

std::vector<QWidget*> PageThree::tabOrder() const {
  return {namePattern_, switches_[3], switches_[1], switches_[2],  switches_[0],
          switches_[4], switches_[5], preview_,     configureNfo_, previewNfo_,
          previewList_, undo_,        makeRelease_, stop_};
}

void PageThree::setConfigureNfoVisible(bool visible) {
  configureNfo_->setVisible(visible);
  previewNfo_->setVisible(visible);
}

bool PageThree::running() const {
  return run_->running();
}

void PageThree::previewSoon() {
  if (running()) return;
  runCountsShown_ = false;
  previewTimer_->start();  // a new change restarts the pause
}

void PageThree::planPreview() {
  // Planning reads every file: a folder of many thousand files is planned off the
  // window's thread, from a copy of the project, while the window paints and answers.
  // The copy leaves out the lines of the last preview, which the new one replaces.
  std::vector<std::string> lines = std::move(project_.previewLines);
  auto copy = std::make_shared<ReleaseProject>(project_);
  project_.previewLines = std::move(lines);
  copy->onStatusChanged = nullptr;
  // A preview discarded meanwhile (Make Release began, or the folder changed) stops at
  // its next rows.
  copy->onProgress = [planner = planner_](int, int) { return !planner->discarded(); };
  planner_->run(
      [copy] {
        ReleasePlan plan = previewRelease(*copy);
        return std::make_pair(std::move(plan), std::move(copy->previewLines));
      },
      [this](std::pair<ReleasePlan, std::vector<std::string>>&& preview) {
        project_.previewLines = std::move(preview.second);
        showPreview(preview.first);
      });
}

void PageThree::showSummary() {
  QStringList parts;
  for (const QString& part : {releaseLine_, sfvLine_})
    if (!part.isEmpty()) parts << part;
  const QString text = parts.join("; ");
  const QString shown =
      releaseSummary_->fontMetrics().elidedText(text, Qt::ElideRight, releaseSummary_->width());
  releaseSummary_->setText(shown);
  releaseSummary_->setToolTip(shown == text ? QString() : text);
}

void PageThree::clearPreview() {
  previewTimer_->stop();
  planner_->discard();
  sfvChecker_->cancel();
  releaseLine_.clear();
  sfvLine_.clear();
  releaseSummary_->clear();
  previewList_->clear();
  project_.previewLines.clear();
  findingsSummary_->clear();
  findingsSummary_->setToolTip(QString());
  grid_.markCutTags(ReleasePlan());
}

void PageThree::folderChanged() {
  runCountsShown_ = false;
  clearPreview();
  project_.setStatus("");  // the last action's outcome was about another folder
  showRecord();
}

void PageThree::setInterruptedBar(InterruptedBar* bar) {
  bar_ = bar;
}

void PageThree::showEvent(QShowEvent* event) {
  showRecord();  // a run elsewhere, or a record removed, since it was last shown
  PictureBackdrop::showEvent(event);
}

void PageThree::showRecord() {
  if (running()) return;  // the run's lock holds every control until it ends
  showRecord(readRecord());
}

std::optional<RunOnRecord> PageThree::readRecord() {
  std::optional<RunOnRecord> run;
  guarded([&] { run = runOnRecord(project_); });
  return run;
}

void PageThree::showRecord(const std::optional<RunOnRecord>& run) {
  undo_->setEnabled(run.has_value());
  // Which run a press undoes: the newest on record.
  undo_->setToolTip(
      run ? QString("Undoes the release of %1 (%2)%3")
                .arg(QString::fromStdString(run->when))
                .arg(run->files == 1 ? QString("1 file") : QString("%1 files").arg(run->files))
                .arg(run->interrupted ? QString(", which was interrupted") : QString())
          : QString());
  if (!bar_) return;
  const std::string& folder = project_.sourceFolder;
  const std::optional<RunOnRecord> interrupted = run && run->interrupted ? run : std::nullopt;
  QString text;
  if (interrupted) {
    barFolder_ = folder;
    text = QString("The release in %1 stopped after %2 of %3 files.")
               .arg(toQt(folder))
               .arg(interrupted->done)
               .arg(interrupted->total);
  } else if (!barFolder_.empty() && barFolder_ == folder &&
             !DirectoryExists(RemoveTrailingBackslash(folder))) {
    // Its record is found through the folder: the bar stays until the folder is back.
    text = QString("The folder %1 of the stopped release is gone.").arg(toQt(folder));
  } else {
    barFolder_.clear();
  }
  bar_->showText(text);
}

void PageThree::showPreview(const ReleasePlan& plan) {
  // The list keeps exactly the preview lines; what the plan does otherwise is shown
  // beside them.
  const bool stoppedFirst = bar_ && bar_->isVisible();
  const QString stoppedNote =
      stoppedFirst ? "The stopped release comes first: finish or undo it in the bar above."
                   : QString();
  previewList_->showLines(previewMarks(plan, stoppedNote));
  // A summary longer than its line ends in "…" and is given whole in the tooltip.
  const QString summary = stoppedFirst ? stoppedNote : findingsSummary(plan);
  const QString shown = findingsSummary_->fontMetrics().elidedText(summary, Qt::ElideRight,
                                                                   findingsSummary_->width());
  const QString details = findingsDetails(plan);
  if (!runCountsShown_) findingsSummary_->setText(shown);
  findingsSummary_->setToolTip(shown == summary    ? details
                               : details.isEmpty() ? summary
                                                   : summary + '\n' + details);
  grid_.markCutTags(plan);
  releaseLine_ = plan.files.empty() ? QString() : toQt(summaryLine(summarize(plan)));
  if (!runCountsShown_)
    sfvLine_.clear();  // the check of the last run's SFV file goes with its counts
  showSummary();
}

void PageThree::runFolderAction(FolderAction action) {
  previewTimer_->stop();
  planner_->discard();  // the action changes the files that it would describe
  const bool runs = action != FolderAction::undoRelease;
  // The record (also of a run that stopped or failed half way) is read with the run, and
  // the grid shows the folder as listed again. The preview then looks at the folder
  // afresh at the next turn of the event loop.
  std::optional<RunOnRecord> record;
  const bool ran = run_->run(
      runs, [action](ReleaseProject& project) { runOverFolder(project, action); },
      [&record](const ReleaseProject& project) { record = runOnRecord(project); });
  grid_.showTracks();
  clearPreview();
  showRecord(record);
  if (ran) showRunCounts();
  // The SFV file the run wrote is checked at once, as a user who receives it would.
  if (ran && runs && project_.createSfv && project_.statusText == "All Done.") {
    sfvLine_ = "SFV: checking\u2026";
    showSummary();
    sfvChecker_->check(AddTrailingBackslash(project_.sourceFolder), project_.sfvName);
  }
  QTimer::singleShot(0, planner_, [this] { planPreview(); });
}

void PageThree::showRunCounts() {
  runCountsShown_ = true;
  const QString counts = toQt(describeRun(project_.lastRun));
  findingsSummary_->setText(counts);
  findingsSummary_->setToolTip(counts);
}

}  // namespace quaverly
