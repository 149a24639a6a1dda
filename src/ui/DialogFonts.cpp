/*
 * Chooses the fonts of the dialogs by pixel size. firstInstalled takes the first family present in
 * a list, and the title and heading fonts start from dialogFont, so the three share one family.
 */
#include "ui/DialogFonts.h"

#include <QFontDatabase>
#include <initializer_list>

namespace quaverly {

namespace {

QFont firstInstalled(std::initializer_list<const char*> families, QFont::StyleHint hint,
                     int pixelSize) {
  QFont font;
  for (const char* family : families) {
    if (QFontDatabase::hasFamily(family)) {
      font.setFamily(family);
      break;
    }
  }
  // With none of the families installed the font keeps its default family, and the hint helps Qt
  // to choose a match.
  font.setStyleHint(hint);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont dialogFont() {
  return firstInstalled({"MS Sans Serif", "DejaVu Sans", "Liberation Sans"}, QFont::SansSerif, 11);
}

QFont titleFont() {
  QFont font = dialogFont();
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

QFont headingFont() {
  QFont font = dialogFont();
  font.setBold(true);
  return font;
}

QFont fixedPitchFont() {
  QFont font =
      firstInstalled({"Courier New", "DejaVu Sans Mono", "Liberation Mono"}, QFont::Monospace, 11);
  font.setFixedPitch(true);
  return font;
}

}  // namespace quaverly
