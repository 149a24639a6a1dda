#pragma once

namespace quaverly {

// Makes every platform::MessageBoxA of the program a modal Qt message box.
void installMessageBoxes();

}  // namespace quaverly
