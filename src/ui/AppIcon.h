#pragma once
#include <QIcon>

namespace quaverly {

// The desktop entry's name without ".desktop", which is also the icon's name.
inline constexpr const char* kDesktopId = "io.github.quaverly.Quaverly";

// The program's icon at every size that the desktop entry installs, from the resources.
QIcon appIcon();

}  // namespace quaverly
