/*
 * Plans and carries out changes to the ID3v2 tag at the start of an MP3 file. Plans start from the
 * old tag's bytes: none leads to a fresh tag or nothing, one that cannot be edited is kept, and
 * otherwise the rendered length picks between overwriting and copying. One planner builds the new
 * tag for writing, while its twin only measures it, so their decisions have to stay in step. A
 * plan holds the old tag's length as the place where the audio begins, so it must be applied
 * before that tag changes.
 */
#include "id3/Id3v2Update.h"

#include <algorithm>

#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly::id3v2 {

namespace {

// The tag the file begins with, as far as the file holds it, into `head`; empty for none.
void headTag(platform::File& file, std::string& head) {
  head.clear();
  if (file.size() < static_cast<int64_t>(kHeaderSize)) return;
  head.resize(kHeaderSize, '\0');
  file.readExactAt(0, head.data(), head.size());
  const std::optional<uint64_t> length = tagLength(head);
  if (!length) return head.clear();
  // The header may claim more than the file holds: a claim of 5000 bytes in a file of 3000 gives
  // 3000 here, so the read below stays inside the file.
  head.resize(std::min<uint64_t>(*length, static_cast<uint64_t>(file.size())));
  if (head.size() > kHeaderSize)
    file.readExactAt(kHeaderSize, head.data() + kHeaderSize, head.size() - kHeaderSize);
}

std::string headTag(platform::File& file) {
  std::string head;
  headTag(file, head);
  return head;
}

// Works out `update` for the old tag it holds in oldTag; the room of its strings is kept.
void planOver(Update& update, const Values& values, bool addWhenMissing) {
  // The update may still hold the results of the previous file, so all but oldTag, the input, is
  // reset before the early returns.
  update.route = Route::none;
  update.keptBecause.clear();
  update.newTag.clear();
  update.framesSet.clear();
  if (update.oldTag.empty()) {
    if (!addWhenMissing) return;
    update.route = Route::copy;
    update.newTag = freshTag(values);
    update.framesSet = freshFramesSet(values);
    return;
  }
  // The tag refers to the bytes of update.oldTag, which must stay unchanged until framesSet() is
  // done; rendering goes into the separate newTag.
  const Tag tag = Tag::parse(update.oldTag);
  if (!tag.editable()) {
    update.route = Route::kept;
    update.keptBecause = tag.keptBecause();
    return;
  }
  tag.renderInto(values, update.oldTag.size(), update.newTag);
  // The limit applies to the size stored in the header, which leaves out the header's own 10
  // bytes.
  if (update.newTag.size() - kHeaderSize > kLargestBody) {
    update.route = Route::kept;
    update.keptBecause = "a tag too large to grow";
    update.newTag.clear();
    return;
  }
  // Equal length means that the frames fitted. With 2048 old bytes, a tag that fits is padded to
  // exactly 2048, while one that does not is already longer before its 1024 bytes of padding are
  // added, so it can never match by chance.
  update.route = update.newTag.size() == update.oldTag.size() ? Route::inPlace : Route::copy;
  update.framesSet = tag.framesSet(values);
}

// The plan of an update from the old tag, measured only, as the plan needs no more.
Update measuredUpdate(std::string_view oldTag, const Values& values, bool addWhenMissing) {
  // oldTag and newTag stay empty in this result, so it serves to show the route and must not be
  // given to applyUpdate.
  Update update;
  if (oldTag.empty()) {
    if (!addWhenMissing) return update;
    update.route = Route::copy;
    update.framesSet = freshFramesSet(values);
    return update;
  }
  const Tag tag = Tag::parse(oldTag);
  if (!tag.editable()) {
    update.route = Route::kept;
    update.keptBecause = tag.keptBecause();
    return update;
  }
  const size_t length = tag.renderedLength(values, oldTag.size());
  if (length - kHeaderSize > kLargestBody) {
    update.route = Route::kept;
    update.keptBecause = "a tag too large to grow";
    return update;
  }
  update.route = length == oldTag.size() ? Route::inPlace : Route::copy;
  update.framesSet = tag.framesSet(values);
  return update;
}

}  // namespace

std::string renderedOver(std::string_view oldTag, const Values& values) {
  Update update;
  update.oldTag = oldTag;
  planOver(update, values, false);
  return std::move(update.newTag);
}

Update planUpdate(platform::File& file, const Values& values, bool addWhenMissing) {
  Update update;
  planUpdate(file, values, addWhenMissing, update);
  return update;
}

void planUpdate(platform::File& file, const Values& values, bool addWhenMissing, Update& update) {
  headTag(file, update.oldTag);
  planOver(update, values, addWhenMissing);
}

std::optional<Update> planUpdate(std::string_view head, int64_t fileSize, const Values& values,
                                 bool addWhenMissing) {
  const std::optional<uint64_t> length = tagLength(head);
  if (!length) return measuredUpdate({}, values, addWhenMissing);
  // The same cut as in headTag, so that a tag claiming to run past the end of the file gets the
  // same plan either way.
  const uint64_t whole = std::min<uint64_t>(*length, static_cast<uint64_t>(fileSize));
  if (head.size() < whole) return std::nullopt;
  return measuredUpdate(head.substr(0, whole), values, addWhenMissing);
}

std::optional<Update> planUpdate(const std::string& path, const Values& values,
                                 bool addWhenMissing) {
  std::optional<platform::File> file = platform::File::openExisting(path, platform::OpenMode::read);
  if (!file) return std::nullopt;
  return planUpdate(*file, values, addWhenMissing);
}

void applyUpdate(platform::File& file, const std::string& path, const Update& update,
                 std::string_view tail) {
  switch (update.route) {
    case Route::none:
    case Route::kept: return;
    // The new tag has the old one's length here, so the audio behind it is not touched.
    case Route::inPlace: file.writeAllAt(0, update.newTag.data(), update.newTag.size()); return;
    case Route::copy:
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
  // A file shorter than the block leaves the zero bytes in place, and these do not match the
  // marker.
  if (file.size() >= static_cast<int64_t>(tail.size()))
    file.readExactAt(file.size() - static_cast<int64_t>(tail.size()), tail.data(), tail.size());
  if (!headTag(file).empty() || tail.compare(0, 3, id3v1::kMarkerText) == 0)
    throw IoError(errorCode(ErrorKind::exists),
                  "the file has gained a tag since Make Release looked at it");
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
  // The end of the audio to keep: a file of 5000 bytes with a tag of 1000 and a tail of 128 is
  // kept from 1000 to 4872. The maximum stops a large tail from putting that end before the start.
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
  // Other versions would give empty values, which could not be told from a tag whose frames are
  // empty. A tag that cannot be edited is still shown.
  if (tag.version() != 3 && tag.version() != 4) return std::nullopt;
  return tag.values();
}

}  // namespace quaverly::id3v2
