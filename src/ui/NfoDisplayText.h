#pragma once
#include <QString>
#include <string_view>

namespace quaverly {

// One NFO line for the screen: decoded as UTF-8, every byte that is not valid UTF-8
// shown as the replacement character and every control character but the tab as its
// visible picture, so that one line of the file stays one line on the screen.
QString nfoDisplayLine(std::string_view line);

}  // namespace quaverly
