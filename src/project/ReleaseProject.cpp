#include "project/ReleaseProject.h"

namespace quaverly {

void ReleaseProject::setStatus(const std::string& text) {
  statusText = text;
  if (onStatusChanged) onStatusChanged();
}

void ReleaseProject::setStatus(std::string_view first, std::string_view second) {
  statusText.assign(first).append(second);
  if (onStatusChanged) onStatusChanged();
}

void ReleaseProject::keepAlive() const {
  if (onProgress) (void)onProgress(0, tracks.count());
}

}  // namespace quaverly
