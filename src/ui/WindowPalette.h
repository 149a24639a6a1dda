#pragma once
#include <QPalette>

namespace quaverly {

// The light palette of the wizard and the NFO Extensions dialog. Their controls stand
// on a light picture, so the text must stay dark whatever theme the desktop uses; a
// palette that sets every role also stays put when the desktop's theme changes.
QPalette windowPalette();

}  // namespace quaverly
