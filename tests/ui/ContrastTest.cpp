// Every text of the wizard and the NFO Extensions dialog, measured on a grab of the
// window as painted, stands out from what is behind it (4.5:1) under the desktop's
// light palette, under a dark one, and after a switch to the dark one while open.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "DarkPalette.h"
#include "WizardFixture.h"
#include "ui/WindowPalette.h"

namespace quaverly::test {
namespace {

double luminance(QRgb pixel) {
  const auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
         0.0722 * channel(qBlue(pixel));
}

// The contrast of the text in `area` of `shot`: the pixel that differs most from the
// area's typical (median) colour is the text's own colour, or as near as the
// smoothing of its edges comes to it.
double textContrast(const QImage& shot, QRect area) {
  area &= shot.rect();
  std::vector<double> levels;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) levels.push_back(luminance(shot.pixel(x, y)));
  if (levels.empty()) return 0;
  std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2),
                   levels.end());
  const double background = levels[levels.size() / 2];
  double ink = background;
  for (double level : levels)
    if (std::abs(level - background) > std::abs(ink - background)) ink = level;
  return (std::max(ink, background) + 0.05) / (std::min(ink, background) + 0.05);
}

struct TextArea {
  QString what;
  QRect area;  // in the coordinates of the grabbed window
};

QRect inWindow(const QWidget* widget, QRect rect, const QWidget* window) {
  return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// The places of `window` (a wizard page and the bottom row, or the dialog) where text
// is drawn.
std::vector<TextArea> textAreas(QWidget* window, QWidget* scope) {
  std::vector<TextArea> areas;
  const auto add = [&](const QWidget* widget, QRect rect, const QString& what) {
    if (widget->isVisibleTo(window)) areas.push_back({what, inWindow(widget, rect, window)});
  };
  for (QWidget* widget : scope->findChildren<QWidget*>()) {
    if (widget->window() != window || !widget->isVisibleTo(window)) continue;
    const QString name =
        widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!label->text().isEmpty()) add(label, label->contentsRect(), name + " " + label->text());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      add(box, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box), name);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      add(button, button->rect().adjusted(4, 4, -4, -4), name);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (!edit->text().isEmpty()) add(edit, edit->rect().adjusted(3, 3, -3, -3), name);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      for (int i = 0; i < std::min(list->count(), 3); ++i)
        add(list->viewport(), list->visualItemRect(list->item(i)), name + " entry");
    } else if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
      for (int column = 0; column < grid->columnCount(); ++column) {
        const QHeaderView* header = grid->horizontalHeader();
        add(header,
            QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                  header->height()),
            name + " heading");
        if (grid->item(0, column) && !grid->item(0, column)->text().isEmpty())
          add(grid->viewport(), grid->visualItemRect(grid->item(0, column)), name + " cell");
      }
    }
  }
  return areas;
}

void expectReadable(QWidget* window, QWidget* scope, const std::string& when) {
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no focus ring
  QCoreApplication::processEvents();
  const QImage shot = window->grab().toImage();
  const std::vector<TextArea> areas = textAreas(window, scope);
  EXPECT_GT(areas.size(), 5u) << when;
  for (const TextArea& text : areas) {
    const double contrast = textContrast(shot, text.area);
    EXPECT_GE(contrast, 4.5) << when << ": " << text.what.toStdString() << " has a contrast of "
                             << contrast;
  }
}

class ContrastTest : public WizardFixture {
protected:
  void TearDown() override {
    WizardFixture::TearDown();
    QApplication::setPalette(QApplication::style()->standardPalette());
  }

  // Every page with text in it: rows in the grid, a preview, a status.
  void expectEveryPageReadable(const std::string& palette) {
    auto* pages = find<QStackedWidget>("pages");
    expectReadable(window.get(), pages->widget(0), palette + ", page 1");
    click("btnNext");
    expectReadable(window.get(), pages->widget(1), palette + ", page 2");
    // The grid's heading row keeps the window's look, as the cells below it do: over a
    // heading and past the last one.
    QHeaderView* heading = find<QTableWidget>("sg")->horizontalHeader();
    const QImage headingShot = heading->grab().toImage();
    for (const int x : {heading->sectionSize(0) - 4, heading->width() - 3})
      EXPECT_EQ(headingShot.pixelColor(x, 3).name(), windowPalette().color(QPalette::Button).name())
          << palette << " at " << x;
    click("btnNext");
    click("btnPreview");
    project.setStatus("All Done.");
    expectReadable(window.get(), pages->widget(2), palette + ", page 3");
    for (QPushButton* button : window->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      EXPECT_GE(textContrast(window->grab().toImage(),
                             inWindow(button, button->rect().adjusted(4, 4, -4, -4), window.get())),
                4.5)
          << palette << ": " << button->objectName().toStdString();
    auto* dialog = window->findChild<QWidget*>("TForm2");
    dialog->show();
    expectReadable(dialog, dialog, palette + ", the NFO Extensions dialog");
    dialog->hide();
    click("btnBack");
    click("btnBack");
  }

  void startOverFiles() {
    writeMp3s({"a.mp3", "b.mp3"});
    start();
    type("Edit1", QString::fromStdString(music.path()));
    type("Edit4", "kv98");
    type("eComment", "ripped");
  }
};

TEST_F(ContrastTest, UnderTheLightPalette) {
  QApplication::setPalette(QApplication::style()->standardPalette());
  startOverFiles();
  expectEveryPageReadable("light");
}

TEST_F(ContrastTest, UnderADarkPalette) {
  QApplication::setPalette(test::darkPalette());
  startOverFiles();
  expectEveryPageReadable("dark");
}

// Every caption and value fits its control: a text wider than its room, or a line of
// text taller than the box it is typed in, would be cut.
void expectWhole(QWidget* window, const std::string& when) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window || !widget->isVisibleTo(window)) continue;
    const std::string name = widget->objectName().toStdString();
    const QFontMetrics metrics(widget->font());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const QString caption = QString(button->text()).remove('&');
      EXPECT_LE(metrics.horizontalAdvance(caption) + 6, button->width()) << when << ": " << name;
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      EXPECT_LE(metrics.horizontalAdvance(QString(box->text()).remove('&')), room.width() + 1)
          << when << ": " << name;
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The field of the text and the arrow beside it, inside the box.
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      option.frame = combo->hasFrame();
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, combo);
      const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxArrow, combo);
      EXPECT_GE(field.height(), metrics.height()) << when << ": " << name;
      EXPECT_TRUE(combo->rect().contains(arrow) && arrow.width() >= 8) << when << ": " << name;
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // The text area inside the frame, as the style lays it out.
      QStyleOptionFrame option;
      option.initFrom(edit);
      option.lineWidth = edit->hasFrame() ? 1 : 0;
      const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
      EXPECT_GE(text.height(), metrics.height())
          << when << ": " << name << " in " << edit->parentWidget()->objectName().toStdString();
    }
  }
}

// The styles a desktop may give: the wizard is read, and keeps its look, under each.
class StyleTest : public ContrastTest, public ::testing::WithParamInterface<const char*> {
protected:
  void TearDown() override {
    ContrastTest::TearDown();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
  }
};

TEST_P(StyleTest, EveryPageAndTheDialogAreReadableAndShowTheirTextsWhole) {
  QStyle* style = QStyleFactory::create(GetParam());
  if (!style) {
    if (QUAVERLY_ON_WINDOWS)
      GTEST_SKIP() << "Skipped on Windows: needs the " << GetParam()
                   << " style of Linux desktops (adwaita-qt6)";
    GTEST_SKIP() << GetParam() << " is not installed (Debian: adwaita-qt6)";
  }
  QApplication::setStyle(style);
  startOverFiles();
  expectWhole(window.get(), GetParam());
  expectEveryPageReadable(GetParam());
  auto* dialog = window->findChild<QWidget*>("TForm2");
  dialog->show();
  expectWhole(dialog, std::string(GetParam()) + ", the NFO Extensions dialog");
  dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleTest,
                         ::testing::Values("Fusion", "Windows", "Adwaita", "Adwaita-Dark"),
                         [](const auto& info) {
                           return QString(info.param).remove('-').toStdString();
                         });

TEST_F(ContrastTest, AfterTheThemeTurnsDarkWhileTheWindowIsOpen) {
  startOverFiles();
  QApplication::setPalette(test::darkPalette());
  QCoreApplication::processEvents();
  expectEveryPageReadable("turned dark");
}

}  // namespace
}  // namespace quaverly::test
