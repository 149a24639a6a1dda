/*
 * Stores the status text first, so the callback already finds it.
 */
#include "project/ReleaseProject.h"

namespace quaverly {

void ReleaseProject::setStatus(const std::string& text) {
  statusText = text;
  if (onStatusChanged) onStatusChanged();
}

}  // namespace quaverly
