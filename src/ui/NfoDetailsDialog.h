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

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void placeControls();
  void bindFields();
  void showDetails();
  void takeNotes();

  NfoDetails& details_;
  struct Field {
    QLineEdit* edit;
    TypingLimit* limit;
    std::string* value;
  };
  std::vector<Field> fields_;
  QPushButton* ok_;
  QLabel* ruler_;
  QPlainTextEdit* notes_;
};

}  // namespace quaverly
