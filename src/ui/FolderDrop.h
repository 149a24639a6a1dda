#pragma once
#include <QString>
#include <optional>

class QMimeData;

namespace quaverly {

// The folder that a drop names: a dropped folder itself, a dropped file's folder, the
// first of several. Nothing for a drop without a local address (a web link, plain
// text) or of something that does not exist.
std::optional<QString> droppedFolder(const QMimeData* data);

}  // namespace quaverly
