#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quaverly {

struct NfoDetails;
class TypingLimit;

// The NFO Extensions dialog (form TForm2): edits the NfoDetails in place. It is made
// once, hidden between uses, and has no cancel: every edit counts at once.
class NfoDetailsDialog : public QDialog {
public:
  explicit NfoDetailsDialog(NfoDetails& details, QWidget* parent = nullptr);
  ~NfoDetailsDialog() override;

  // The width to which the chosen template fits each note, marked on the notes' ruler;
  // 0 when it is not known (no template can be read).
  void setNotesWidth(int columns);

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void placeControls();
  void bindFields();
  void showDetails();
  void takeNotes();
  void showCharactersLeft(QWidget* focused);

  NfoDetails& details_;
  struct Field {
    QLineEdit* edit;
    TypingLimit* limit;
    std::string* value;
    QString name;  // "Format", as its label says
  };
  std::vector<Field> fields_;
  QPushButton* ok_;
  QLabel* ruler_;
  QWidget* notesWidth_;     // the mark of the template's width over the notes
  QLabel* charactersLeft_;  // how many characters the box being typed into still takes
  QPlainTextEdit* notes_;
};

}  // namespace quaverly
