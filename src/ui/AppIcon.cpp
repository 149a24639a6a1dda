#include "ui/AppIcon.h"

// The resources sit in a static library, whose unreferenced objects the linker drops.
static void initAppIconResource() {
  Q_INIT_RESOURCE(AppIcon);
}

namespace quaverly {

QIcon appIcon() {
  initAppIconResource();
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/quaverly-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace quaverly
