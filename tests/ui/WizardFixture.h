#pragma once
// Drives the real wizard over a temporary program folder (settings and templates) and
// a temporary music folder, answering and recording every message box.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ProfileFile.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "support/FakeDesktop.h"
#include "support/Mp3Bytes.h"
#include "support/Portable.h"
#include "support/TempDir.h"
#include "ui/LatestOnlyWorker.h"
#include "ui/WizardWindow.h"

// Readable failure messages for Qt text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quaverly::test {

// Opens the editor of a grid cell as a person does, with F2, its text selected;
// nothing when no editor opened.
inline QLineEdit* openCellEditor(QTableWidget* grid, int row, int column) {
  grid->setCurrentCell(row, column);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = nullptr;
  for (QLineEdit* candidate : grid->viewport()->findChildren<QLineEdit*>())
    if (candidate->isVisible()) editor = candidate;
  if (editor) editor->selectAll();
  return editor;
}

// The shipped templates: where the test run says, else in the source tree.
inline std::string templateFolder() {
  if (const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR")) return folder;
  return std::string(QT_TESTCASE_SOURCEDIR) + "/../templates";
}

// How long a test waits for work that the window does off its thread or at a later
// turn of its event loop: long enough for a loaded machine or wine, short of a hang.
// What a test says of speed it says with its own, shorter limit.
inline constexpr int kPatienceMs = 120000;

class WizardFixture : public ::testing::Test, protected FakeDesktop {
protected:
  // The window goes first, while the desktop it shows its boxes on is still there.
  void TearDown() override { window.reset(); }

  // The start-up of the program, as far as the window is concerned.
  WizardWindow& start() {
    window = std::make_unique<WizardWindow>(project);
    project.nfo = createNfoDetails();
    window->show();
    return *window;
  }

  template <typename Control>
  Control* find(const char* name) const {
    auto* control = window->findChild<Control*>(name);
    if (!control) ADD_FAILURE() << "no control " << name;
    return control;
  }

  // A click whose work goes on off the window's thread (Preview Filenames) returns once
  // that work is shown, as a person waits for it.
  void click(const char* name) const {
    QWidget* control = find<QWidget>(name);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    settle();
  }
  void settle() const {
    const auto* planning = window->findChild<LatestOnlyWorker*>("previewPlanning");
    if (planning) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !planning->busy(); }, kPatienceMs));
    }
  }

  // Replaces the text of an edit box as a person does: select all, then type.
  void type(const char* name, const QString& text) const {
    QWidget* control = find<QWidget>(name);
    if (auto* box = qobject_cast<QComboBox*>(control)) control = box->lineEdit();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(control, Qt::Key_Delete);
    else
      QTest::keyClicks(control, text);
  }

  std::string setting(const std::string& key) const {
    return ProfileFile(program.file("quaverly.ini")).readString("options", key, "<none>");
  }

  void writeSettings(const std::string& lines) const {
    program.write("quaverly.ini", "[options]\r\n" + lines);
  }

  // The shipped template velvet.qvt in the program folder, for a run that writes the NFO.
  void useShippedTemplate() const {
    std::filesystem::copy_file(templateFolder() + "/velvet.qvt", program.native("velvet.qvt"));
  }

  void writeMp3s(const std::vector<std::string>& names) const {
    for (const std::string& name : names)
      music.write(name, mp3Bytes(400, id3Block("Old", "Old", "", "1990", "", 7)));
  }

  TempDir music;
  ReleaseProject project;
  std::unique_ptr<WizardWindow> window;
};

}  // namespace quaverly::test
