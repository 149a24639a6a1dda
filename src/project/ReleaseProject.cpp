#include "project/ReleaseProject.h"

namespace quaverly {

void ReleaseProject::setStatus(const std::string& text) {
  statusText = text;
  if (onStatusChanged) onStatusChanged();
}

void ReleaseProject::keepAlive() const {
  if (onProgress) (void)onProgress(0, tracks.count());
}

}  // namespace quaverly
