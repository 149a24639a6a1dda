/*
 * Shows an exception's text, with a full stop added, in a stop-icon box.
 */
#include "ui/EventGuard.h"

#include <string>

#include "platform/Platform.h"

namespace quaverly {

void showErrorBox(const std::exception& error) {
  using namespace platform;
  MessageBoxA(std::string(error.what()) + ".", "Quaverly", MB_ICONSTOP | MB_OK);
}

}  // namespace quaverly
