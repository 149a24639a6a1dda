#include "ui/NfoPreviewWindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "actions/RenderNfo.h"
#include "core/AppPaths.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/NfoLayout.h"
#include "release/NfoRenderer.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/LatestOnlyWorker.h"
#include "ui/NfoDisplayText.h"
#include "ui/NfoInputs.h"
#include "ui/NfoRuler.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

// Long enough to let a word be typed without a refresh between its letters, short
// enough to look immediate once the typing stops.
constexpr int refreshDelayMs = 200;
const QColor pastFrame{255, 176, 128};
const QColor cutByTemplate{255, 236, 150};
// The cuts named one a line in the status line's tooltip, before "and N more".
constexpr size_t cutsNamed = 20;
// More lines than any NFO has; a template of 100,000 lines shows its beginning only, as
// laying out all of it would hold up the window for a good part of a second.
constexpr size_t maxShownLines = 5000;

}  // namespace

// What a refresh shows, worked out on the renderer's thread: the NFO's bytes, its lines
// as the screen shows them, where each line wider than the frame leaves it, and the
// status; or the renderer's error in place of the text.
struct NfoScreen {
  bool failed = false;
  std::string nfo;
  QString text;
  std::vector<std::pair<int, int>> marks;  // line (from 0) and position (in the line's text)
  std::vector<int> cutLines;               // lines (from 0) where the template cut a value
  QString status, cutsTip;
};

namespace {

QString cutsText(size_t cuts) {
  return cuts == 1 ? QStringLiteral("1 value is cut by the template.")
                   : QString("%1 values are cut by the template.").arg(cuts);
}

QString widthStatus(size_t widest, size_t widestLine, size_t linesPastFrame, size_t frame,
                    size_t cuts) {
  QString status = QString("Widest line: %1 columns (line %2). ").arg(widest).arg(widestLine);
  // A line can fit the frame and still have lost the end of a value.
  if (linesPastFrame == 0)
    return status + (cuts > 0 ? cutsText(cuts)
                              : QString("Every line fits the frame of %1 columns.").arg(frame));
  status += linesPastFrame == 1 ? QString("1 line is wider than the frame of %1 columns").arg(frame)
                                : QString("%1 lines are wider than the frame of %2 columns")
                                      .arg(linesPastFrame)
                                      .arg(frame);
  return status + (cuts > 0 ? "; " + cutsText(cuts) : QString("."));
}

QString cutsTip(const std::vector<NfoCut>& cuts) {
  QStringList lines;
  for (size_t i = 0; i < cuts.size() && i < cutsNamed; ++i) {
    const NfoCut& cut = cuts[i];
    lines << QString("Line %1: %2 loses %3 %4.")
                 .arg(cut.line)
                 .arg(toQt(cut.placeholder))
                 .arg(cut.characters)
                 .arg(cut.characters == 1 ? "character" : "characters");
  }
  if (cuts.size() > cutsNamed) lines << QString("and %1 more").arg(cuts.size() - cutsNamed);
  return lines.join('\n');
}

NfoScreen failedScreen(const ReleaseProject& inputs, const std::string& message, int code) {
  NfoScreen screen;
  screen.failed = true;
  screen.text = "The NFO cannot be made from the template " + toQt(inputs.templateName) + ":\n" +
                toQt(message) + ".";
  if (errorKind(code) == ErrorKind::notFound)
    screen.text += "\n\nPick another template on page 1, or put the file back where it was.";
  screen.status = "No NFO to show.";
  return screen;
}

// Runs on the renderer's thread: nothing may leave it but the screen.
NfoScreen nfoScreen(NfoInputs inputs) {
  const std::unique_ptr<ReleaseProject> project = renderedProject(std::move(inputs));
  NfoScreen screen;
  std::vector<NfoCut> cuts;
  try {
    NfoRendering rendering = renderWithCuts(*project);
    screen.nfo = std::move(rendering.text);
    cuts = std::move(rendering.cuts);
  } catch (const IoError& error) {
    return failedScreen(*project, error.what(), error.code());
  } catch (const std::exception& error) {
    return failedScreen(*project, error.what(), 0);
  }

  const NfoLayout layout = measureNfo(screen.nfo, cuts, maxShownLines);
  if (layout.lines.empty()) {
    screen.status = "The NFO is empty.";
    return screen;
  }
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(layout.shownLines));
  auto past = layout.pastFrame.begin();
  for (size_t i = 0; i < layout.shownLines; ++i) {
    const std::string_view line = layout.lines[i];
    if (past == layout.pastFrame.end() || past->first != i) {
      shown << nfoDisplayLine(line);
      continue;
    }
    const size_t cut = (past++)->second;
    const QString inside = nfoDisplayLine(line.substr(0, cut));
    screen.marks.emplace_back(static_cast<int>(i), static_cast<int>(inside.size()));
    shown << inside + nfoDisplayLine(line.substr(cut));
  }
  if (layout.shownLines < layout.lines.size())
    shown << QString("[%1 more lines not shown]").arg(layout.lines.size() - layout.shownLines);
  screen.text = shown.join('\n');
  screen.status = widthStatus(layout.widest, layout.widestLine, layout.linesPastFrame, layout.frame,
                              cuts.size());
  screen.cutsTip = cutsTip(cuts);
  for (const size_t line : layout.cutLines) screen.cutLines.push_back(static_cast<int>(line));
  return screen;
}

}  // namespace

// The NFO text with the ruler above its first column; the ruler scrolls sideways with
// the text so that its digits stay over the columns they count.
class NfoTextView : public QPlainTextEdit {
public:
  explicit NfoTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("mNfoPreview");
    setAccessibleName("NFO preview");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(fixedPitchFont());
    setUndoRedoEnabled(false);

    rulerStrip_ = new QWidget(this);
    rulerStrip_->setAutoFillBackground(true);
    rulerStrip_->setBackgroundRole(QPalette::Base);
    ruler_ = makeNfoRuler(rulerStrip_);
    ruler_->setObjectName("lPreviewRuler");
    QPalette text = ruler_->palette();
    text.setColor(QPalette::WindowText, palette().color(QPalette::Text));
    ruler_->setPalette(text);
    setViewportMargins(0, ruler_->height() + 2, 0, 0);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRuler(); });
  }

  QLabel* ruler() const { return ruler_; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    placeRuler();
  }

private:
  void placeRuler() {
    const QRect area = viewport()->geometry();
    rulerStrip_->setGeometry(area.left(), frameWidth(), area.width(), ruler_->height() + 2);
    const int firstColumn = static_cast<int>(document()->documentMargin());
    ruler_->move(firstColumn - horizontalScrollBar()->value(), 0);
  }

  QWidget* rulerStrip_;
  QLabel* ruler_;
};

NfoPreviewWindow::NfoPreviewWindow(const ReleaseProject& project, QWidget* parent)
    : QWidget(parent, Qt::Window), project_(project) {
  setObjectName("nfoPreview");
  setWindowTitle("NFO Preview");
  setAccessibleName("NFO Preview");
  setFont(dialogFont());

  text_ = new NfoTextView(this);
  error_ = new QLabel(this);
  error_->setObjectName("lNfoPreviewError");
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setMargin(12);
  error_->hide();
  status_ = new QLabel(this);
  status_->setObjectName("lNfoPreviewStatus");
  status_->setTextFormat(Qt::PlainText);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(text_, 1);
  layout->addWidget(error_, 1);
  layout->addWidget(status_);

  // Wide enough for the ruler's 80 columns and a scroll bar.
  const int textWidth = text_->ruler()->width() + 2 * text_->frameWidth() +
                        2 * static_cast<int>(text_->document()->documentMargin()) +
                        text_->verticalScrollBar()->sizeHint().width();
  resize(textWidth + 12, 560);

  renderer_ = new LatestOnlyWorker(this);
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(refreshDelayMs);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { guarded([&] { refresh(); }); });
  connect(&templateWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { scheduleRefresh(); });
  connect(&templateWatcher_, &QFileSystemWatcher::directoryChanged, this,
          [this] { scheduleRefresh(); });
}

NfoPreviewWindow::~NfoPreviewWindow() = default;

bool NfoPreviewWindow::isRefreshing() const {
  return renderer_->busy();
}

void NfoPreviewWindow::scheduleRefresh() {
  // A hidden window renders when it is shown again.
  if (isVisible()) refreshTimer_.start();
}

void NfoPreviewWindow::refresh() {
  refreshTimer_.stop();
  setWindowTitle("NFO Preview: " + toQt(project_.templateName));
  watchTemplate();
  // A template of 100,000 lines takes a good part of a second to render and lay out;
  // done here, it would hold up the next keystroke.
  renderer_->run([inputs = nfoInputs(project_)]() mutable { return nfoScreen(std::move(inputs)); },
                 [this](NfoScreen&& screen) {
                   if (screen.failed)
                     showError(screen);
                   else
                     showNfo(screen);
                 });
}

void NfoPreviewWindow::watchTemplate() {
  // Watched afresh at every refresh: an editor that saves by renaming a new file over
  // the old one ends the watch of the old file, and a removed template may come back.
  const QString file = toQt(platform::NativePath(TemplatePath(project_.templateName)));
  const QString folder = QFileInfo(file).absolutePath();
  const QStringList watched = templateWatcher_.files() + templateWatcher_.directories();
  if (!watched.isEmpty()) templateWatcher_.removePaths(watched);
  if (QFileInfo::exists(folder)) templateWatcher_.addPath(folder);
  if (QFileInfo(file).isFile()) templateWatcher_.addPath(file);
}

void NfoPreviewWindow::showNfo(const NfoScreen& screen) {
  error_->hide();
  text_->show();
  status_->setText(screen.status);
  status_->setToolTip(screen.cutsTip);
  if (showingNfo_ && screen.nfo == shownNfo_) return;
  showingNfo_ = true;
  shownNfo_ = screen.nfo;

  // A refresh keeps the place the user scrolled to.
  const int down = text_->verticalScrollBar()->value();
  const int across = text_->horizontalScrollBar()->value();
  text_->setPlainText(screen.text);

  QList<QTextEdit::ExtraSelection> selections;
  QTextDocument* document = text_->document();
  // A line where the template cut a value is marked across, below the marks past the frame.
  QTextCharFormat cut;
  cut.setBackground(cutByTemplate);
  cut.setProperty(QTextFormat::FullWidthSelection, true);
  for (const int line : screen.cutLines) {
    QTextCursor cursor(document->findBlockByNumber(line));
    selections.append({cursor, cut});
  }
  QTextCharFormat past;
  past.setBackground(pastFrame);
  past.setForeground(Qt::black);
  for (const auto& [line, position] : screen.marks) {
    const QTextBlock block = document->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + position);
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    selections.append({cursor, past});
  }
  text_->setExtraSelections(selections);
  text_->verticalScrollBar()->setValue(down);
  text_->horizontalScrollBar()->setValue(across);
}

void NfoPreviewWindow::showError(const NfoScreen& screen) {
  showingNfo_ = false;
  text_->hide();
  error_->show();
  error_->setText(screen.text);
  status_->setText(screen.status);
  status_->setToolTip(QString());
}

void NfoPreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  guarded([&] { refresh(); });
}

void NfoPreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace quaverly
