#include "ui/NfoDetailsDialog.h"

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
#include "ui/Background.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/NfoRuler.h"
#include "ui/PageLayout.h"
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
    fields_.push_back({edit, limit, &(details_.*row.value)});
    if (!wide) y += 27;
  }

  ok_ = new QPushButton("&OK", this);
  ok_->setObjectName("btnOk");
  ok_->setGeometry(13, y + 10, 198, 23);
  // Enter in an edit box must not close the dialog: no button is the default.
  ok_->setAutoDefault(false);
  ok_->setDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QWidget::hide);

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
