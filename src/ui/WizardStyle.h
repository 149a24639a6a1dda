#pragma once

class QWidget;

namespace quaverly {

// Keeps the wizard's look under every desktop style. Fusion and Windows draw the
// controls with the wizard's own palette; a style that draws with colours of its own
// (Adwaita-Dark paints its buttons dark over the light picture) or with wider frames
// than the fixed layout has room for (Adwaita) is replaced by Fusion for `window` and
// everything in it, the controls made later included.
void keepWizardStyle(QWidget* window);

}  // namespace quaverly
