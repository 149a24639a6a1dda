#include "release/ReleaseRecord.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/TextUtil.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Update.h"
#include "platform/File.h"
#include "platform/FolderNames.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRun.h"
#include "release/RunRecorder.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr int kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr int kInvalidData = 13;  // ERROR_INVALID_DATA
constexpr size_t kLinesListed = 10;

// The record of the folder as it is on disk: missing, unusable (problem set) or loaded.
struct LoadedRecord {
  RecordPlace place;
  bool exists = false;
  std::string problem;
  record::Decoded decoded;
  bool finished = false;

  bool usable() const { return exists && problem.empty(); }
};

LoadedRecord loadRecord(const ReleaseProject& project) {
  LoadedRecord loaded;
  loaded.place = recordPlaceOf(project.sourceFolder);
  if (loaded.place.recordPath.empty()) return loaded;
  std::string bytes;
  if (!platform::ReadWholeFile(loaded.place.recordPath, bytes)) return loaded;
  loaded.exists = true;
  // Make Release looks at the record first: over a long table the window is let
  // handle its events meanwhile, as while it plans.
  const auto keepAlive = [&project] {
    if (project.onProgress) (void)project.onProgress(0, project.tracks.count());
  };
  std::optional<record::Decoded> decoded = record::decode(bytes, loaded.problem, keepAlive);
  if (!decoded) return loaded;
  if (decoded->head.folder != loaded.place.folder) {
    loaded.problem = "it is the record of another folder, " + decoded->head.folder;
    return loaded;
  }
  loaded.decoded = std::move(*decoded);
  loaded.finished = std::any_of(
      loaded.decoded.entries.begin(), loaded.decoded.entries.end(),
      [](const record::Entry& entry) { return entry.kind == record::EntryKind::finished; });
  return loaded;
}

std::string damagedMessage(const LoadedRecord& loaded) {
  return "The record of the last release in this folder, " + loaded.place.recordPath +
         ", cannot be used: " + loaded.problem + ".";
}

// A record that cannot be used is kept for a person to look at, out of the way of the
// next run's record.
void setAside(const LoadedRecord& loaded) {
  const std::string aside = loaded.place.recordPath + ".damaged";
  try {
    platform::RenameReplacing(loaded.place.recordPath, aside);
  } catch (const IoError& error) {
    throw IoError(error.code(), "Cannot set aside the damaged release record " +
                                    loaded.place.recordPath + ": " + error.what());
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kLinesListed; ++i) text += "\n" + lines[i];
  if (lines.size() > kLinesListed)
    text += "\nand " + std::to_string(lines.size() - kLinesListed) + " more";
  return text;
}

bool exists(const std::string& path) {
  return platform::EntryExists(path);
}

// Temporary files that a run cut short left in the folder.
void removeTemporaryFiles(const std::string& folder) {
  const std::string prefix = platform::kTemporaryPrefix;
  for (const std::string& name : platform::ListFolderNames(folder))
    if (name.compare(0, prefix.size(), prefix) == 0)
      platform::RemoveFileQuietly(folder + "/" + name);
}

// The first entry of each kind for each file: the bytes from before the run, even when
// finishing a run has written a later entry over a change already made.
struct FileHistory {
  const record::Entry* id3v1 = nullptr;
  const record::Entry* id3v2 = nullptr;
  const record::Entry* added = nullptr;
};

struct History {
  std::vector<FileHistory> files;
  const record::Entry* playlist = nullptr;
};

History historyOf(const record::Decoded& decoded) {
  History history;
  history.files.resize(decoded.head.files.size());
  for (const record::Entry& entry : decoded.entries) {
    const auto first = [&entry](const record::Entry*& slot) {
      if (!slot) slot = &entry;
    };
    switch (entry.kind) {
      case record::EntryKind::id3v1: first(history.files[entry.file].id3v1); break;
      case record::EntryKind::id3v2: first(history.files[entry.file].id3v2); break;
      case record::EntryKind::added: first(history.files[entry.file].added); break;
      case record::EntryKind::playlist: history.playlist = &entry; break;
      case record::EntryKind::finished: break;
    }
  }
  return history;
}

PlannedFile plannedFile(const record::RecordedFile& file) {
  PlannedFile planned;
  planned.row = file.row;
  planned.oldName = file.oldName;
  planned.newName = file.newName;
  planned.renames = file.renames;
  planned.writesTag = file.writesTag;
  planned.present = file.present;
  planned.hasId3v1 = file.hasId3v1;
  planned.addsTags = file.addsTags;
  planned.size = file.size;
  planned.id3v1Block = file.id3v1Block;
  planned.id3v2 = static_cast<id3v2::Path>(file.id3v2Path);
  planned.title = file.title;
  planned.artist = file.artist;
  planned.album = file.album;
  planned.year = file.year;
  planned.comment = file.comment;
  planned.id3v2Values = {file.v2Title, file.v2Artist, file.v2Album,
                         file.v2Track, file.v2Year,   file.v2Comment};
  return planned;
}

int64_t sizeOf(const std::string& path) {
  return platform::FileSize(path);
}

// Puts `bytes` in place of the text file at `path` whole, or removes the file when
// it did not exist before the run.
void putBack(const std::string& path, const record::ReplacedFile& file) {
  if (!file.existed) {
    platform::RemoveFile(path);
    return;
  }
  TextFileWriter writer(path);
  writer.writeText(file.oldBytes);
  writer.close();
}

void finishRecordedRun(ReleaseProject& project, const LoadedRecord& loaded) {
  const record::Head& head = loaded.decoded.head;
  const std::string folder = head.folder + "/";
  removeTemporaryFiles(head.folder);
  const History history = historyOf(loaded.decoded);

  // What is left: every file still under its old name, with its recorded names and
  // values. Writing a tag again gives the same bytes; only tags already added to a
  // file without any are not added twice.
  ReleasePlan rest;
  rest.folder = folder;
  for (size_t i = 0; i < head.files.size(); ++i) {
    const record::RecordedFile& file = head.files[i];
    if (!file.present || !exists(folder + file.oldName)) continue;
    PlannedFile planned = plannedFile(file);
    const record::Entry* added = history.files[i].added;
    if (added && sizeOf(folder + file.oldName) != added->oldSize) planned.writesTag = false;
    if (planned.writesTag || planned.renames) rest.files.push_back(std::move(planned));
  }

  RunRecorder recorder(project, loaded.place, head,
                       static_cast<int64_t>(loaded.decoded.length));
  runPlan(project, rest, recorder);
  if (!recorder.finished()) return;

  if (!head.nfo.name.empty()) {
    std::string now;
    if (!platform::ReadWholeFile(folder + head.nfo.name, now) || now != head.nfoText) {
      TextFileWriter nfo(folder + head.nfo.name);
      nfo.writeText(head.nfoText);
      nfo.close();
    }
  }
  if (!head.playlist.name.empty()) {
    std::string lines;
    for (const record::RecordedFile& file : head.files) {
      if (!file.present) continue;
      const std::string& name = file.renames ? file.newName : file.oldName;
      if (exists(folder + name)) lines.append(name).append(kTextLineEnd);
    }
    TextFileWriter playlist(folder + head.playlist.name);
    playlist.writeText(lines);
    playlist.close();
    recorder.notePlaylist(lines);
  }
  recorder.complete();
  project.setStatus("All Done.");
}

// The ID3v1 block of a file before and after the run: from its first entry, else, for
// a file whose block the run writes, the block the plan read and the one written over
// it. Nothing for a file whose block the run leaves alone.
struct Id3v1Change {
  std::string oldBytes, newBytes;
  bool onRecord;  // from an entry, so the run got to the file
};

std::optional<Id3v1Change> id3v1ChangeOf(const record::RecordedFile& file,
                                         const FileHistory& history) {
  if (const record::Entry* v1 = history.id3v1) return Id3v1Change{v1->oldBytes, v1->newBytes, true};
  if (!file.writesTag || file.addsTags || !file.hasId3v1 ||
      file.id3v1Block.size() != id3v1::kBlockSize)
    return std::nullopt;
  id3v1::Block planned;
  std::copy(file.id3v1Block.begin(), file.id3v1Block.end(), planned.begin());
  const id3v1::Block written = id3v1BlockWritten(plannedFile(file), planned);
  return Id3v1Change{file.id3v1Block, std::string(written.data(), written.size()), false};
}

// Puts one file back; what cannot be done is added to `problems`. `finished`: the run
// got to its end, and so to every file.
void undoFile(const std::string& folder, const record::RecordedFile& file,
              const FileHistory& history, bool finished, std::vector<std::string>& problems) {
  const std::string oldPath = folder + file.oldName, newPath = folder + file.newName;
  const bool underOld = exists(oldPath), underNew = file.renames && exists(newPath);
  const std::optional<Id3v1Change> v1 = id3v1ChangeOf(file, history);
  // A block the head tells of is known to be written only when the run got that far.
  const bool touched = (v1 && (v1->onRecord || finished)) || history.id3v2 || history.added;
  if (!underOld && !underNew) {
    if (touched || file.renames)
      problems.push_back(file.oldName + ": not found under " +
                         (file.renames ? file.newName + " nor " + file.oldName : file.oldName) +
                         " (renamed or removed since); left as it is.");
    return;
  }
  if (underOld && underNew) {
    problems.push_back(file.oldName + ": both " + file.oldName + " and " + file.newName +
                       " exist; neither is changed.");
    return;
  }
  const std::string& path = underNew ? newPath : oldPath;
  const std::string& name = underNew ? file.newName : file.oldName;

  if (const record::Entry* added = history.added) {
    if (sizeOf(path) != added->oldSize) id3v2::restoreTag(path, "", id3v1::kBlockSize);
  } else {
    if (v1) {
      // Opened for writing only to put the old block back: a file the run never got
      // to is only read.
      platform::File opened(path, platform::OpenMode::read);
      id3v1::Block now{};
      const int64_t at = opened.size() - static_cast<int64_t>(now.size());
      opened.readExactAt(at, now.data(), now.size());
      opened.close();
      const std::string_view current(now.data(), now.size());
      // Without an entry, a block that is neither may be one the run never got to.
      const bool reached = v1->onRecord || finished || underNew;
      if (current == v1->newBytes) {
        platform::File writing(path, platform::OpenMode::readWrite);
        writing.writeAllAt(at, v1->oldBytes.data(), v1->oldBytes.size());
        writing.close();
      } else if (current != v1->oldBytes && reached) {
        problems.push_back(name + ": its ID3v1 tag was changed since the release; it is kept.");
      }
    }
    if (const record::Entry* v2 = history.id3v2) {
      const std::string current = id3v2::readHeadTag(path);
      if (record::fingerprint(current) == v2->newBytes)
        id3v2::restoreTag(path, v2->oldBytes);
      else if (current != v2->oldBytes)
        problems.push_back(name + ": its ID3v2 tag was changed since the release; it is kept.");
    }
  }
  if (underNew && !platform::MoveFileA(newPath, oldPath))
    problems.push_back(file.newName + ": cannot be renamed back to " + file.oldName + ": " +
                       IoError::lastError().what() + ".");
}

// The NFO or playlist the run wrote: the old one back, or none when there was none.
void undoText(const std::string& folder, const record::ReplacedFile& file,
              const std::string* written, std::vector<std::string>& problems) {
  if (file.name.empty()) return;
  const std::string path = folder + file.name;
  std::string now;
  const bool present = platform::ReadWholeFile(path, now);
  if (present && file.existed && now == file.oldBytes) return;
  if (!present && !file.existed) return;
  if (present && (!written || now != *written)) {
    problems.push_back(file.name + ": changed since the release; it is kept.");
    return;
  }
  putBack(path, file);
}

}  // namespace

bool canUndoRelease(const ReleaseProject& project) {
  return loadRecord(project).usable();
}

bool releaseInterrupted(const ReleaseProject& project) {
  const LoadedRecord loaded = loadRecord(project);
  return loaded.usable() && !loaded.finished;
}

bool offerToFinishRelease(ReleaseProject& project) {
  using namespace platform;
  const LoadedRecord loaded = loadRecord(project);
  if (loaded.exists && !loaded.problem.empty()) {
    setAside(loaded);
    MessageBoxA(damagedMessage(loaded) + " It is kept as " + loaded.place.recordPath +
                    ".damaged, and Make Release goes on without it.",
                "Make Release", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (!loaded.usable() || loaded.finished) return false;
  if (MessageBoxA("The last release in this folder was interrupted. Finish it now?", "Make Release",
                  MB_YESNO | MB_ICONQUESTION) == IDYES)
    finishRecordedRun(project, loaded);
  return true;
}

void undoRelease(ReleaseProject& project) {
  using namespace platform;
  const LoadedRecord loaded = loadRecord(project);
  if (!loaded.exists)
    throw IoError(kFileNotFound, "There is no release to undo in " + project.sourceFolder);
  if (!loaded.problem.empty())
    throw IoError(kInvalidData, damagedMessage(loaded) + " Nothing was undone");
  if (MessageBoxA("Undo the last release in " + project.sourceFolder + "?", "Undo Last Release",
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  const record::Head& head = loaded.decoded.head;
  const std::string folder = head.folder + "/";
  removeTemporaryFiles(head.folder);
  const History history = historyOf(loaded.decoded);
  std::vector<std::string> problems;
  // Last file first: a name that a later file took from an earlier one is given back
  // before the earlier file needs it.
  for (size_t i = head.files.size(); i-- > 0;) {
    if (!head.files[i].present) continue;
    project.setStatus("Undoing " + head.files[i].oldName);
    undoFile(folder, head.files[i], history.files[i], loaded.finished, problems);
  }
  undoText(folder, head.nfo, &head.nfoText, problems);
  undoText(folder, head.playlist, history.playlist ? &history.playlist->newBytes : nullptr,
           problems);

  if (!problems.empty()) {
    // The record stays, so that what is left can be undone once the files are back.
    project.setStatus("Undone in part: " + std::to_string(problems.size()) +
                      " could not be put back.");
    MessageBoxA("Undo Last Release could not put everything back:" + joinLines(problems) +
                    "\nThe record is kept: put these files back by hand and undo again.",
                "Undo Last Release", MB_OK | MB_ICONINFORMATION);
    return;
  }
  RemoveFileQuietly(loaded.place.recordPath);
  project.setStatus("Undone.");
}

}  // namespace quaverly
