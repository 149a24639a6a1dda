#include "ui/NfoDetailsDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

#include "release/NfoDetails.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/NfoRuler.h"
#include "ui/PageLayout.h"
#include "ui/PictureBackdrop.h"
#include "ui/TypingLimit.h"
#include "ui/UiText.h"
#include "ui/WindowPalette.h"

namespace quaverly {

namespace {

// The release name, up to 70 characters, has a row of its own across the dialog;
// everything else stands below it.
constexpr int nameRow = 8, belowName = 29;
constexpr int notesLeft = 232, notesTop = 58 + belowName, notesRight = notesLeft + 561;

// The picture behind the dialog's controls, as behind the wizard's pages.
class DialogBackdrop : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override { paintBackground(this); }
};

}  // namespace

NfoDetailsDialog::NfoDetailsDialog(NfoDetails& details, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      details_(details) {
  setObjectName("TForm2");
  setWindowTitle("NFO Extensions");
  setFont(dialogFont());
  setFixedSize(805, 284 + belowName);
  setPalette(windowPalette());
  setModal(true);
  placeControls();
  bindFields();
  showDetails();
}

NfoDetailsDialog::~NfoDetailsDialog() {
  // The focus moves while the dialog's boxes are taken down, after this part of it is gone.
  disconnect(qApp, nullptr, this, nullptr);
}

void NfoDetailsDialog::placeControls() {
  auto* backdrop = new DialogBackdrop(this);
  backdrop->setGeometry(rect());

  struct Row {
    const char* name;
    const char* caption;
    std::string NfoDetails::*value;
    int limit;
  };
  const Row rows[] = {
      {"eReleaseName", "&Releasename:", &NfoDetails::releaseName, 70},
      {"eSupplier", "&Supplier:", &NfoDetails::supplier, 14},
      {"eRipper", "R&ipper:", &NfoDetails::ripper, 14},
      {"ePackager", "&Packager:", &NfoDetails::packager, 14},
      {"eGenre", "&Genre:", &NfoDetails::genre, 11},
      {"eReleaseDate", "Release &Date:", &NfoDetails::releaseDate, 11},
      {"eFormat", "&Format:", &NfoDetails::format, 11},
  };
  int y = 24 + belowName;
  for (const Row& row : rows) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(row.name);
    const bool wide = row.value == &NfoDetails::releaseName;
    if (wide)
      edit->setGeometry(90, nameRow, notesRight - 90, editHeight);
    else
      edit->setGeometry(90, y, 121, editHeight);
    auto* limit = new TypingLimit(row.limit, edit);
    edit->setValidator(limit);
    labelBefore(edit, row.caption);
    QString name = QString(row.caption).remove('&');
    name.chop(1);  // the colon
    fields_.push_back({edit, limit, &(details_.*row.value), name});
    if (!wide) y += 27;
  }

  ok_ = new QPushButton("&OK", this);
  ok_->setObjectName("btnOk");
  ok_->setGeometry(13, y + 10, 198, 23);
  // Enter in an edit box must not close the dialog: no button is the default.
  ok_->setAutoDefault(false);
  ok_->setDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QWidget::hide);

  // A box that stops taking characters says so before it does.
  charactersLeft_ = new QLabel(this);
  charactersLeft_->setObjectName("lCharactersLeft");
  charactersLeft_->setTextFormat(Qt::PlainText);
  charactersLeft_->setWordWrap(true);
  charactersLeft_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  charactersLeft_->setGeometry(13, y + 40, 198, height() - y - 44);

  auto* notesLabel = placeLabel(this, "Release &Notes:", notesLeft, 8 + belowName, headingFont());

  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName("mNotes");
  notes_->setFont(fixedPitchFont());
  notes_->setLineWrapMode(QPlainTextEdit::NoWrap);
  notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notes_->setTabChangesFocus(true);
  notes_->setGeometry(notesLeft, notesTop, 561, 195);
  nameBy(notesLabel, notes_);

  ruler_ = makeNfoRuler(this);
  ruler_->setObjectName("lRuler");
  // The first digit must stand over the notes' first character column.
  const int textLeft =
      notes_->frameWidth() + static_cast<int>(notes_->document()->documentMargin());
  ruler_->move(notesLeft + textLeft, notesTop - ruler_->height());
  notesWidth_ = new QWidget(this);
  notesWidth_->setObjectName("lNotesWidth");
  notesWidth_->setAutoFillBackground(true);
  QPalette mark = notesWidth_->palette();
  mark.setColor(QPalette::Window, QColor(208, 64, 0));
  notesWidth_->setPalette(mark);
  notesWidth_->hide();

  for (size_t i = 1; i < fields_.size(); ++i)
    QWidget::setTabOrder(fields_[i - 1].edit, fields_[i].edit);
  QWidget::setTabOrder(fields_.back().edit, ok_);
  QWidget::setTabOrder(ok_, notes_);
}

void NfoDetailsDialog::bindFields() {
  for (const Field& field : fields_) {
    connect(field.edit, &QLineEdit::textChanged, this,
            [field] { guarded([&] { *field.value = fromQt(field.edit->text()); }); });
  }
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { guarded([&] { takeNotes(); }); });
  for (const Field& field : fields_)
    connect(field.edit, &QLineEdit::textChanged, this,
            [this, edit = field.edit] { showCharactersLeft(edit); });
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { showCharactersLeft(now); });
}

void NfoDetailsDialog::showCharactersLeft(QWidget* focused) {
  // Said from three characters before the end on, as the limit comes near.
  constexpr int nearTheEnd = 3;
  QString text;
  for (const Field& field : fields_) {
    if (field.edit != focused) continue;
    const int left = field.limit->charactersLeft(field.edit->text());
    if (left == 0)
      text =
          QString("%1 is full: it takes %2 characters.").arg(field.name).arg(field.limit->limit());
    else if (left <= nearTheEnd)
      text = QString("%1: %2 %3 left.")
                 .arg(field.name)
                 .arg(left)
                 .arg(left == 1 ? "character" : "characters");
  }
  charactersLeft_->setText(text);
}

void NfoDetailsDialog::setNotesWidth(int columns) {
  const int rulerColumns = 80;
  if (columns <= 0 || columns > rulerColumns) {
    notesWidth_->hide();
    return;
  }
  // A line just right of the last column a note keeps, across the ruler and the notes.
  const int column = ruler_->fontMetrics().horizontalAdvance(QString(columns, '0'));
  const int x = ruler_->x() + column;
  notesWidth_->setGeometry(x, ruler_->y(), 2, notes_->geometry().bottom() - ruler_->y());
  notesWidth_->setToolTip(
      QString("The template keeps %1 columns of each note; the rest is cut.").arg(columns));
  notesWidth_->show();
  notesWidth_->raise();
}

void NfoDetailsDialog::showDetails() {
  for (const Field& field : fields_) {
    const QSignalBlocker quiet(field.edit);
    const QString text = toQt(*field.value);
    field.limit->acceptProgramText(text);
    field.edit->setText(text);
    field.edit->setCursorPosition(0);  // a long release name shows its beginning
  }
  QStringList lines;
  for (const std::string& line : details_.releaseNotes) lines << toQt(line);
  const QSignalBlocker quiet(notes_);
  notes_->setPlainText(lines.join('\n'));
}

void NfoDetailsDialog::takeNotes() {
  QStringList lines = notes_->toPlainText().split('\n');
  // A final line break ends the last note; it does not start another one.
  if (lines.back().isEmpty()) lines.removeLast();
  details_.releaseNotes.clear();
  for (const QString& line : lines) details_.releaseNotes.push_back(fromQt(line));
}

void NfoDetailsDialog::showEvent(QShowEvent* event) {
  showDetails();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred, but never with its title bar off a screen too small for it (a scale of 2).
    const QRect free = screen->availableGeometry();
    const QPoint at = free.center() - rect().center();
    move(std::max(at.x(), free.left()), std::max(at.y(), free.top()));
  }
  QDialog::showEvent(event);
}

void NfoDetailsDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog; it has nothing to cancel, so the key does nothing.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

}  // namespace quaverly
