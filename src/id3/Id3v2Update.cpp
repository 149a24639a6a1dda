#include "id3/Id3v2Update.h"

#include <algorithm>

#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly::id3v2 {

namespace {

constexpr int kFileExists = 80;  // ERROR_FILE_EXISTS

// The tag the file begins with, as far as the file holds it; empty for none.
std::string headTag(platform::File& file) {
  if (file.size() < static_cast<int64_t>(kHeaderSize)) return {};
  std::string head(kHeaderSize, '\0');
  file.readExactAt(0, head.data(), head.size());
  const std::optional<uint64_t> length = tagLength(head);
  if (!length) return {};
  head.resize(std::min<uint64_t>(*length, static_cast<uint64_t>(file.size())));
  if (head.size() > kHeaderSize)
    file.readExactAt(kHeaderSize, head.data() + kHeaderSize, head.size() - kHeaderSize);
  return head;
}

// With `render` off the new tag is only measured, as the plan needs no more.
Update planFromTag(std::string_view oldTag, const Values& values, bool addWhenMissing,
                   bool render = true) {
  Update update;
  if (render) update.oldTag = oldTag;
  if (oldTag.empty()) {
    if (!addWhenMissing) return update;
    update.path = Path::copy;
    update.newTag = freshTag(values);
    update.framesSet = freshFramesSet(values);
    return update;
  }
  const Tag tag = Tag::parse(oldTag);
  if (!tag.editable()) {
    update.path = Path::kept;
    update.keptBecause = tag.keptBecause();
    return update;
  }
  if (render) update.newTag = tag.render(values, oldTag.size());
  const size_t length = render ? update.newTag.size() : tag.renderedLength(values, oldTag.size());
  if (length - kHeaderSize > kLargestBody) {
    update.path = Path::kept;
    update.keptBecause = "a tag too large to grow";
    update.newTag.clear();
    return update;
  }
  update.path = length == oldTag.size() ? Path::inPlace : Path::copy;
  update.framesSet = tag.framesSet(values);
  return update;
}

}  // namespace

std::string renderedOver(std::string_view oldTag, const Values& values) {
  return planFromTag(oldTag, values, false).newTag;
}

Update planUpdate(platform::File& file, const Values& values, bool addWhenMissing) {
  const std::string oldTag = headTag(file);
  return planFromTag(oldTag, values, addWhenMissing);
}

std::optional<Update> planUpdate(std::string_view head, int64_t fileSize, const Values& values,
                                 bool addWhenMissing) {
  const std::optional<uint64_t> length = tagLength(head);
  if (!length) return planFromTag({}, values, addWhenMissing);
  const uint64_t whole = std::min<uint64_t>(*length, static_cast<uint64_t>(fileSize));
  if (head.size() < whole) return std::nullopt;
  return planFromTag(head.substr(0, whole), values, addWhenMissing, false);
}

std::optional<Update> planUpdate(const std::string& path, const Values& values,
                                 bool addWhenMissing) {
  std::optional<platform::File> file = platform::File::openExisting(path, platform::OpenMode::read);
  if (!file) return std::nullopt;
  return planUpdate(*file, values, addWhenMissing);
}

void applyUpdate(platform::File& file, const std::string& path, const Update& update,
                 std::string_view tail) {
  switch (update.path) {
    case Path::none:
    case Path::kept: return;
    case Path::inPlace: file.writeAllAt(0, update.newTag.data(), update.newTag.size()); return;
    case Path::copy:
      file.replaceAtomically(path, static_cast<int64_t>(update.oldTag.size()), file.size(),
                             update.newTag, tail);
      return;
  }
}

void addTags(const std::string& path, const id3v1::Block& block, const Values& values,
             bool withId3v2) {
  platform::File file(path, platform::OpenMode::readWrite);
  // Planned for a file without tags: one that has gained a tag since was replaced.
  std::string tail(id3v1::kBlockSize, '\0');
  if (file.size() >= static_cast<int64_t>(tail.size()))
    file.readExactAt(file.size() - static_cast<int64_t>(tail.size()), tail.data(), tail.size());
  if (!headTag(file).empty() || tail.compare(0, 3, id3v1::kMarkerText) == 0)
    throw IoError(kFileExists, "the file has gained a tag since Make Release looked at it");
  const std::string_view newTail(block.data(), block.size());
  if (withId3v2) {
    file.replaceAtomically(path, 0, file.size(), freshTag(values), newTail);
    return;
  }
  try {
    file.writeAllAt(file.size(), newTail.data(), newTail.size());
  } catch (...) {
    // A block cut short by a full disk would read as no tag at all; take it off again.
    file.truncate(file.size());
    throw;
  }
}

void restoreTag(const std::string& path, std::string_view oldTag, int64_t tailBytes) {
  platform::File file(path, platform::OpenMode::readWrite);
  const std::string current = headTag(file);
  const auto keepTo =
      std::max<int64_t>(static_cast<int64_t>(current.size()), file.size() - tailBytes);
  if (current.size() == oldTag.size() && tailBytes == 0) {
    file.writeAllAt(0, oldTag.data(), oldTag.size());
    return;
  }
  file.replaceAtomically(path, static_cast<int64_t>(current.size()), keepTo, oldTag);
}

std::string readHeadTag(const std::string& path) {
  std::optional<platform::File> file = platform::File::openExisting(path, platform::OpenMode::read);
  return file ? headTag(*file) : std::string();
}

std::string readHeadTag(platform::File& file) {
  return headTag(file);
}

std::optional<Values> readValues(const std::string& path) {
  std::optional<platform::File> file = platform::File::openExisting(path, platform::OpenMode::read);
  if (!file) return std::nullopt;
  const std::string bytes = headTag(*file);
  if (bytes.empty()) return std::nullopt;
  const Tag tag = Tag::parse(bytes);
  if (tag.version() != 3 && tag.version() != 4) return std::nullopt;
  return tag.values();
}

}  // namespace quaverly::id3v2
