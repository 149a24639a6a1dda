#include "release/RunRecorder.h"

#include <algorithm>
#include <cstdio>

#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "id3/Id3v1Block.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"

namespace quaverly {

namespace {

constexpr size_t kFilesBetweenEvents = 4096;

record::ReplacedFile replacedFile(const std::string& folder, const std::string& name) {
  record::ReplacedFile file;
  file.name = name;
  if (!name.empty()) file.existed = platform::ReadWholeFile(folder + name, file.oldBytes);
  return file;
}

record::RecordedFile recordedFile(const PlannedFile& file) {
  record::RecordedFile recorded;
  recorded.row = file.row;
  recorded.oldName = file.oldName;
  recorded.newName = file.newName;
  recorded.renames = file.renames;
  recorded.writesTag = file.writesTag;
  recorded.present = file.present;
  recorded.hasId3v1 = file.hasId3v1;
  recorded.addsTags = file.addsTags;
  recorded.size = file.size;
  recorded.id3v1Block = file.id3v1Block;
  recorded.id3v2Path = static_cast<uint8_t>(file.id3v2);
  recorded.title = file.title;
  recorded.artist = file.artist;
  recorded.album = file.album;
  recorded.year = file.year;
  recorded.comment = file.comment;
  const id3v2::Values& v2 = file.id3v2Values;
  recorded.v2Title = v2.title;
  recorded.v2Artist = v2.artist;
  recorded.v2Album = v2.album;
  recorded.v2Track = v2.track;
  recorded.v2Year = v2.year;
  recorded.v2Comment = v2.comment;
  return recorded;
}

// The records live beside the settings, never in a source folder.
std::string recordFolder() {
  return AddTrailingBackslash(SettingsDirectory() + "releases");
}

// The head holds the ID3v1 block the plan read, from which undo knows the new one:
// an entry is needed only when the file holds another block by now. A run that
// finishes a record finds the blocks its first run wrote already in place; undo takes
// the first entry of a file, so none is needed for those either.
bool toldByHead(const PlannedFile& file, const TagChange& change, bool resuming) {
  if (change.kind != TagChange::Kind::id3v1) return false;
  if (resuming && change.oldBytes == change.newBytes) return true;
  if (change.oldBytes != file.id3v1Block || file.id3v1Block.size() != id3v1::kBlockSize)
    return false;
  id3v1::Block planned;
  std::copy(file.id3v1Block.begin(), file.id3v1Block.end(), planned.begin());
  const id3v1::Block written = id3v1BlockWritten(file, planned);
  return change.newBytes == std::string_view(written.data(), written.size());
}

}  // namespace

RecordPlace recordPlaceOf(const std::string& sourceFolder) {
  RecordPlace place;
  place.folder = platform::CanonicalPath(RemoveTrailingBackslash(sourceFolder));
  if (place.folder.empty() || !DirectoryExists(place.folder)) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.qvr",
                static_cast<unsigned long long>(record::nameHash(place.folder)));
  // Shown in messages as the system names it, with one kind of separator.
  place.recordPath = platform::NativePath(recordFolder() + name);
  return place;
}

RunRecorder::RunRecorder(ReleaseProject& project, RecordPlace place)
    : project_(project), place_(std::move(place)) {}

RunRecorder::RunRecorder(ReleaseProject& project, RecordPlace place, const record::Head& head,
                         int64_t wholeLength)
    : project_(project), place_(std::move(place)), wholeLength_(wholeLength), resuming_(true) {
  for (size_t i = 0; i < head.files.size(); ++i)
    indexOfRow_[head.files[i].row] = static_cast<int32_t>(i);
  playlistPath_ = head.playlist.name.empty() ? "" : place_.folder + "/" + head.playlist.name;
}

void RunRecorder::beforeFirstChange(const ReleasePlan& plan) {
  if (!resuming_) {
    record::Head head;
    head.folder = place_.folder;
    head.nfo = replacedFile(plan.folder, plan.nfoName);
    head.playlist = replacedFile(plan.folder, plan.playlistName);
    if (!plan.nfoName.empty()) head.nfoText = renderText(project_, plan);
    // Over a long table the window is let handle its events now and then, as while
    // the plan was made.
    const int count = static_cast<int>(plan.files.size());
    const auto keepAlive = [this, count] {
      if (project_.onProgress) (void)project_.onProgress(0, count);
    };
    head.files.reserve(plan.files.size());
    for (const PlannedFile& file : plan.files) {
      indexOfRow_[file.row] = static_cast<int32_t>(head.files.size());
      head.files.push_back(recordedFile(file));
      if (head.files.size() % kFilesBetweenEvents == 0) keepAlive();
    }
    playlistPath_ = plan.playlistName.empty() ? "" : plan.folder + plan.playlistName;

    const std::string folder = recordFolder();
    if (!DirectoryExists(folder)) CreateSettingsFolder(folder);
    // Synced and put in place whole: the folder's last record is replaced only by a
    // complete new one.
    platform::ReplaceFileAtomically(place_.recordPath, record::encodeHead(head), keepAlive);
  }
  openForAppending();
}

void RunRecorder::openForAppending() {
  if (file_) return;
  file_.emplace(place_.recordPath, platform::OpenMode::readWrite);
  end_ = file_->size();
  // An entry cut short by a kill goes, so that the entries after it read as whole.
  if (wholeLength_ >= 0 && wholeLength_ < end_) {
    file_->truncate(wholeLength_);
    end_ = wholeLength_;
  }
}

void RunRecorder::beforeTagChange(const PlannedFile& file, const TagChange& change) {
  if (toldByHead(file, change, resuming_)) return;
  record::Entry entry;
  switch (change.kind) {
    case TagChange::Kind::id3v1: entry.kind = record::EntryKind::id3v1; break;
    case TagChange::Kind::id3v2: entry.kind = record::EntryKind::id3v2; break;
    case TagChange::Kind::added: entry.kind = record::EntryKind::added; break;
  }
  entry.file = indexOfRow_.at(file.row);
  entry.oldBytes = change.oldBytes;
  // An ID3v2 tag is kept whole only as it was; of the new one, which may be as large
  // (a picture), its fingerprint is enough.
  entry.newBytes = entry.kind == record::EntryKind::id3v2 ? record::fingerprint(change.newBytes)
                                                          : change.newBytes;
  entry.oldSize = change.oldSize;
  append(entry);
}

void RunRecorder::afterStep(RunStep step, const PlannedFile*) {
  if (step != RunStep::playlistWritten || playlistPath_.empty()) return;
  std::string bytes;
  if (platform::ReadWholeFile(playlistPath_, bytes)) notePlaylist(bytes);
}

void RunRecorder::notePlaylist(const std::string& bytes) {
  record::Entry entry;
  entry.kind = record::EntryKind::playlist;
  entry.newBytes = bytes;
  append(entry);
}

void RunRecorder::afterRun(bool finished) {
  finished_ = finished;
  // Finishing a record goes on after the files, with the NFO and the playlist.
  if (finished && !resuming_) complete();
}

void RunRecorder::complete() {
  append({});
  file_->close();
  file_.reset();
}

// Not synced: the head is, and an entry needs only to be with the system before the
// change it announces, which a kill of the program cannot undo.
void RunRecorder::append(const record::Entry& entry) {
  openForAppending();
  const std::string bytes = record::encodeEntry(entry);
  file_->writeAllAt(end_, bytes.data(), bytes.size());
  end_ += static_cast<int64_t>(bytes.size());
}

}  // namespace quaverly
