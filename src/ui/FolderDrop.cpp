/*
 * Reduces a drop to one folder path, judging it by its first URL alone: a web link followed by a
 * local file gives nothing.
 */
#include "ui/FolderDrop.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace quaverly {

std::optional<QString> droppedFolder(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl first = data->urls().constFirst();
  if (!first.isLocalFile()) return std::nullopt;
  const QFileInfo dropped(first.toLocalFile());
  if (!dropped.exists()) return std::nullopt;
  // On Windows, C:/Music/a.txt gives C:\Music.
  const QString folder = dropped.isDir() ? dropped.absoluteFilePath() : dropped.absolutePath();
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace quaverly
