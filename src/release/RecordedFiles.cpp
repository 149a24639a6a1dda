#include "release/RecordedFiles.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "id3/Id3v1Block.h"
#include "id3/Id3v2Recipe.h"
#include "id3/Id3v2Update.h"
#include "platform/FileNames.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "release/ContentFingerprint.h"
#include "release/ReleaseRun.h"

namespace quaverly {

namespace {

using State = FoundFile::State;

bool known(State state) {
  return state != State::missing && state != State::unknown;
}

class Finder {
public:
  Finder(const platform::FolderScan& folder, const record::Decoded& decoded)
      : folder_(folder), files_(decoded.head.files), tagged_(files_.size()) {
    for (const record::Entry& entry : decoded.entries)
      if (entry.kind == record::EntryKind::tagged)
        tagged_[static_cast<size_t>(entry.file)].push_back(&entry);
    for (const platform::FolderEntry& entry : folder.entries()) {
      if (entry.kind != platform::EntryKind::file) continue;
      // The listing's own inode numbers are not those of the files on every file system.
      platform::FileIdentity identity;
      if (folder.identityOf(entry.name, identity) != 0) continue;
      names_.push_back(entry.name);
      claimed_.push_back(false);
      byInode_.emplace(identity.inode, names_.size() - 1);
      byName_.emplace(names_.back(), names_.size() - 1);
    }
  }

  // A file of the folder whose inode the record names, under a name the run gives it,
  // is surest; then one under such a name known by its bytes alone (a file that Undo put
  // back through a copy has an inode no entry tells of); last one by its inode under a
  // name of its own (renamed by hand). So an inode number that the system gave anew to
  // another file is never taken first.
  std::vector<FoundFile> find() {
    std::vector<FoundFile> found(files_.size());
    for (size_t i = 0; i < files_.size(); ++i)
      if (files_[i].present) findByInode(i, found[i], true);
    for (size_t i = 0; i < files_.size(); ++i)
      if (files_[i].present && files_[i].writesTag && !known(found[i].state))
        findByName(i, found[i]);
    for (size_t i = 0; i < files_.size(); ++i)
      if (files_[i].present && !known(found[i].state)) findByInode(i, found[i], false);
    for (size_t i = 0; i < files_.size(); ++i) found[i].announced = !tagged_[i].empty();
    return found;
  }

private:
  bool runName(const PlannedFile& file, const std::string& name) const {
    using platform::SameFileName;
    return SameFileName(name, file.newName) || SameFileName(name, file.oldName) ||
           SameFileName(name, file.viaName()) ||
           name.compare(0, kCycleNamePrefix.size(), kCycleNamePrefix) == 0;
  }

  void findByInode(size_t i, FoundFile& found, bool underRunNames) {
    std::vector<uint64_t> inodes = {files_[i].inode};
    for (const record::Entry* entry : tagged_[i]) inodes.push_back(entry->newInode);
    for (const uint64_t inode : inodes) {
      const auto [first, last] = byInode_.equal_range(inode);
      for (auto at = first; at != last; ++at)
        if (!claimed_[at->second] && runName(files_[i], names_[at->second]) == underRunNames &&
            tryName(i, at->second, found))
          return;
    }
  }

  void findByName(size_t i, FoundFile& found) {
    const PlannedFile& file = files_[i];
    for (const std::string* name : {&file.newName, &file.oldName, &file.viaName()}) {
      const auto at = byName_.find(*name);
      if (at != byName_.end() && !claimed_[at->second] && tryName(i, at->second, found)) return;
    }
    for (size_t k = 0; k < names_.size(); ++k)
      if (!claimed_[k] && names_[k].compare(0, kCycleNamePrefix.size(), kCycleNamePrefix) == 0 &&
          tryName(i, k, found))
        return;
  }

  // Whether the file named k of the folder is file i in a known state; an unknown one
  // is remembered (a file by the same inode that someone changed since).
  bool tryName(size_t i, size_t k, FoundFile& found) {
    FoundFile looked;
    looked.name = names_[k];
    looked.state = examine(files_[i], tagged_[i], looked);
    if (!known(looked.state)) {
      if (found.state == State::missing && looked.state == State::unknown)
        found = std::move(looked);
      return false;
    }
    claimed_[k] = true;
    found = std::move(looked);
    return true;
  }

  State examine(const PlannedFile& file, const std::vector<const record::Entry*>& tagged,
                FoundFile& found) const {
    std::optional<platform::File> opened;
    if (folder_.open(found.name, false, opened) != 0) return State::missing;
    found.identity = opened->identity();
    if (found.identity.device != file.device) return State::missing;
    // A file whose tags the run leaves alone is known by its inode alone.
    if (!file.writesTag)
      return found.identity.inode == file.inode ? State::planned : State::missing;
    if (file.coversHead()) found.headTag = id3v2::readHeadTag(*opened);
    found.tail = fingerprintedTail(*opened);
    const uint64_t now = contentFingerprint(found.headTag, found.tail);
    const auto size = static_cast<int64_t>(found.identity.size);
    const auto plannedSize = static_cast<int64_t>(file.size);
    if (now == file.fingerprint && size == plannedSize) return State::planned;
    for (const record::Entry* entry : tagged) {
      if (now != entry->newFingerprint || size != entry->newSize) continue;
      found.entry = entry;
      found.tailOld = false;
      if (file.coversHead() && !file.addsTags && !rebuildOldHead(*entry, found))
        return State::unknown;
      return State::written;
    }
    if (file.addsTags) {
      // An ID3v1 block appended in place and cut short: the old size tells the rest.
      const bool cutAppend = !file.coversHead() && size > plannedSize &&
                             size < plannedSize + static_cast<int64_t>(id3v1::kBlockSize);
      found.tailOld = false;
      return cutAppend ? State::changed : State::unknown;
    }
    return partState(file, tagged, found);
  }

  // A file written in part: its head and its ID3v1 block each as planned, as written or
  // cut short in the middle of a write.
  static State partState(const PlannedFile& file, const std::vector<const record::Entry*>& tagged,
                         FoundFile& found) {
    bool tailNew = true;
    if (file.hasId3v1) {
      const std::string written = id3v1BlockOf(file);
      found.tailOld = found.tail == file.oldId3v1();
      tailNew = found.tail == written;
      if (!found.tailOld && !tailNew && !cutBetween(found.tail, written, file.oldId3v1()) &&
          !cutBetween(found.tail, file.oldId3v1(), written))
        return State::unknown;
    }
    bool headNew = !file.coversHead();
    if (file.coversHead()) {
      const auto size = static_cast<int64_t>(found.identity.size);
      const uint64_t head = contentFingerprint(found.headTag, {});
      bool known = false;
      for (const record::Entry* entry : tagged) {
        if (size != entry->newSize && size != static_cast<int64_t>(file.size)) continue;
        found.entry = entry;
        if (head == entry->oldHeadFingerprint) {
          known = true;
          headNew = false;
        } else if (head == entry->newHeadFingerprint) {
          known = rebuildOldHead(*entry, found);
          headNew = true;
        } else if (entry->newInode == file.inode) {
          known = rebuildCutHead(file, *entry, found);
        }
        if (known) break;
      }
      if (!known) return State::unknown;
    }
    // Without an entry the head is as planned, and nothing but a whole old tag gets here.
    if (found.tailOld && !found.oldHead) return State::unknown;
    return headNew && tailNew ? State::written : State::changed;
  }

  static bool rebuildOldHead(const record::Entry& entry, FoundFile& found) {
    std::optional<std::string> old = id3v2::rebuildFromRecipe(entry.recipe, found.headTag);
    if (!old || contentFingerprint(*old, {}) != entry.oldHeadFingerprint) return false;
    found.oldHead = std::move(old);
    return true;
  }

  // A head that a kill cut in the middle of a write in place: the old tag before the
  // cut and the new one after it, or the other way round. A candidate for the old tag
  // must give the new one again, and with it every byte of the head as it is.
  static bool rebuildCutHead(const PlannedFile& file, const record::Entry& entry,
                             FoundFile& found) {
    const auto order = static_cast<id3v2::WriteOrder>(entry.stage);
    const std::string_view head = found.headTag;
    const id3v2::Values values = file.id3v2Values();
    const auto isOld = [&](std::string_view old, size_t cut) {
      if (contentFingerprint(old, {}) != entry.oldHeadFingerprint) return false;
      const std::string written = id3v2::renderedOver(old, values);
      if (written.size() != head.size() ||
          contentFingerprint(written, {}) != entry.newHeadFingerprint)
        return false;
      const auto same = [&](std::string_view tag, size_t from, size_t to) {
        return head.substr(from, to - from) == std::string_view(tag).substr(from, to - from);
      };
      // The run writes forward and undo backward, or the other way round: either leaves
      // the new tag on one side of the cut.
      return (same(written, 0, cut) && same(old, cut, head.size())) ||
             (same(old, 0, cut) && same(written, cut, head.size()));
    };
    found.oldHead = id3v2::rebuildFromCutWrite(entry.recipe, head, order, isOld);
    if (!found.oldHead)
      found.oldHead = id3v2::rebuildFromCutWrite(entry.recipe, head, id3v2::reversed(order), isOld);
    return found.oldHead.has_value();
  }

  // Whether `bytes` is the start of `first` and then the rest of `second`: a write of
  // one over the other cut short.
  static bool cutBetween(std::string_view bytes, std::string_view first, std::string_view second) {
    if (bytes.size() != first.size() || bytes.size() != second.size()) return false;
    size_t same = 0;
    while (same < bytes.size() && bytes[same] == first[same]) ++same;
    return bytes.substr(same) == second.substr(same);
  }

  const platform::FolderScan& folder_;
  const std::vector<PlannedFile>& files_;
  std::vector<std::vector<const record::Entry*>> tagged_;
  std::vector<std::string> names_;
  std::vector<bool> claimed_;
  std::unordered_multimap<uint64_t, size_t> byInode_;
  // The folder's names as the file system compares them (without case on Windows).
  std::unordered_map<std::string, size_t, platform::FileNameHash, platform::FileNameEqual> byName_;
};

}  // namespace

std::vector<FoundFile> findRecordedFiles(const platform::FolderScan& folder,
                                         const record::Decoded& decoded) {
  return Finder(folder, decoded).find();
}

std::string nameInMessage(const PlannedFile& file, const FoundFile& found) {
  if (found.name.empty() || found.name == file.oldName) return file.oldName;
  return file.oldName + " (now " + found.name + ")";
}

void restoreTags(const platform::FolderScan& access, const std::string& folder,
                 const PlannedFile& file, const FoundFile& found) {
  // An undo killed between putting the bytes back and the time leaves a file as
  // planned but for its time: only the time is put back then.
  const bool onlyTime =
      found.state == State::planned && file.writesTag && found.identity.modified != file.modified;
  if (found.state != State::written && found.state != State::changed && !onlyTime) return;
  std::optional<platform::File> opened;
  if (const int failure = access.open(found.name, true, opened))
    throw IoError(failure, found.name + ": " + IoError::fromErrno(failure).what());
  if (!opened->identity().unchangedSince(found.identity))
    throw IoError(kErrorInvalidData, found.name + " changed while it was being put back");
  if (onlyTime) return opened->setModified(file.modified);
  const std::string path = folder + found.name;
  const auto size = static_cast<int64_t>(found.identity.size);
  if (file.addsTags) {
    if (file.coversHead()) {
      const int64_t keepTo = size - static_cast<int64_t>(id3v1::kBlockSize);
      platform::Replacement copy = opened->prepareReplacement(
          path, static_cast<int64_t>(found.headTag.size()), keepTo, {}, {});
      copy.file().setModified(file.modified);
      return copy.putInPlace(false);
    }
    opened->truncate(static_cast<int64_t>(file.size));
    return opened->setModified(file.modified);
  }
  const bool tailBack = file.hasId3v1 && !found.tailOld;
  const std::string_view oldTail = tailBack ? file.oldId3v1() : std::string_view();
  const int64_t tailAt = size - static_cast<int64_t>(id3v1::kBlockSize);
  // In place against the order the run wrote in, so that a kill here too leaves a head
  // that the recipe still rebuilds; where no order does, through a copy.
  const auto runOrder =
      found.entry ? static_cast<id3v2::WriteOrder>(found.entry->stage) : id3v2::WriteOrder::neither;
  if (!found.oldHead ||
      (found.oldHead->size() == found.headTag.size() && runOrder != id3v2::WriteOrder::neither)) {
    if (found.oldHead) id3v2::writeInPlace(*opened, *found.oldHead, id3v2::reversed(runOrder));
    if (tailBack) opened->writeAllAt(tailAt, oldTail.data(), oldTail.size());
    return opened->setModified(file.modified);
  }
  platform::Replacement copy =
      opened->prepareReplacement(path, static_cast<int64_t>(found.headTag.size()),
                                 tailBack ? tailAt : size, *found.oldHead, oldTail);
  copy.file().setModified(file.modified);
  copy.putInPlace(false);
}

}  // namespace quaverly
