/*
 * Derives from a source folder the paths of its record and its lock file, and looks after the
 * folder where the records of all source folders lie. The RecordPlace that recordPlaceOf fills is
 * what the functions about one folder take. lockFolder creates the record folder if needed, takes
 * the lock and only then clears what a cut-short run left. Paths inside the record folder start
 * from recordFolder, which first moves over files still lying beside the settings.
 */
#include "release/RecordPlace.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "platform/FolderNames.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "release/RecordFormat.h"

namespace quaverly {

RecordPlace recordPlaceOf(const std::string& sourceFolder) {
  RecordPlace place;
  // The name below is a hash of this path, so two spellings that resolve to one folder share one
  // record and one lock.
  place.folder = platform::CanonicalPath(RemoveTrailingBackslash(sourceFolder));
  if (place.folder.empty() || !DirectoryExists(place.folder)) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(record::nameHash(place.folder)));
  // Shown in messages as the system names it, with one kind of separator.
  place.recordPath = platform::NativePath(recordFolder() + name + ".qvr");
  place.lockPath = platform::NativePath(recordFolder() + name + ".lock");
  return place;
}

// With a recordPath ending in "x.qvr", age 0 gives "x.qvr" and age 3 gives "x-3.qvr". The place
// must hold the newest path, since the age is added to whatever name is there.
std::string recordPathOf(const RecordPlace& place, int age) {
  if (age == 0) return place.recordPath;
  constexpr size_t kExtension = 4;  // ".qvr"
  return place.recordPath.substr(0, place.recordPath.size() - kExtension) + "-" +
         std::to_string(age) + ".qvr";
}

std::optional<platform::FolderLock> lockFolder(const RecordPlace& place, bool inFolderToo) {
  if (place.lockPath.empty()) return std::nullopt;
  const std::string folder = recordFolder();
  // Only a failure to create the folder or to take the lock gets the advice text. A lock held
  // elsewhere comes out as an empty optional and gets its own message below.
  std::optional<platform::FolderLock> lock = [&] {
    try {
      if (!DirectoryExists(folder)) platform::CreateFolders(folder);
      return platform::FolderLock::take(place.lockPath);
    } catch (const IoError& error) {
      const std::string shown = platform::NativePath(folder);
      throw IoError(error.code(), "The records of releases cannot be kept in " + shown + ": " +
                                      error.what() +
                                      recordFolderAdvice(shown, "nothing was changed"));
    }
  }();
  if (!lock)
    throw IoError(kErrorSharingViolation,
                  "Another Quaverly window is working on this folder. Try again when it has "
                  "finished.");
  // Nothing else works on the folder now: a temporary file there, or a head beside
  // the record, is what a run or an undo that was cut short left.
  platform::RemoveFileQuietly(headInProgress(place));
  if (inFolderToo) removeLeftovers(place, leftoversIn(place));
  return lock;
}

std::vector<std::string> leftoversIn(const RecordPlace& place) {
  std::vector<std::string> names;
  for (std::string& name : platform::ListFolderNames(place.folder))
    if (platform::IsTemporaryName(name)) names.push_back(std::move(name));
  return names;
}

void removeLeftovers(const RecordPlace& place, const std::vector<std::string>& names) {
  for (const std::string& name : names) platform::RemoveFileQuietly(place.folder + "/" + name);
}

// The result ends with a separator, so callers append a file name directly.
std::string recordFolder() {
  const std::string folder = AddTrailingBackslash(StateDirectory() + "releases");
  const std::string old = AddTrailingBackslash(SettingsDirectory() + "releases");
  if (old != folder && DirectoryExists(RemoveTrailingBackslash(old))) {
    if (!DirectoryExists(RemoveTrailingBackslash(folder))) CreateSettingsFolder(folder);
    // A move that fails is passed over; the next call tries again with whatever the old folder
    // still lists.
    for (const std::string& name : platform::ListFolderNames(RemoveTrailingBackslash(old)))
      (void)platform::MoveFileA(old + name, folder + name);
  }
  return folder;
}

// All records of all folders together stay under kAllRecordsCap: the oldest go first,
// never `kept`. Gives how many went.
int keepRecordsUnderCap(const std::string& kept) {
  constexpr uint64_t kAllRecordsCap = uint64_t{2} << 30;
  const std::string folder = recordFolder();
  const platform::FolderScan scan(folder);
  struct Record {
    std::string name;
    platform::FileIdentity identity;
  };
  std::vector<Record> records;
  uint64_t total = 0;
  for (const platform::FolderEntry& entry : scan.entries()) {
    Record record{entry.name, {}};
    // The extension may stand anywhere in the name, so a head in progress (".qvr.new") counts
    // towards the cap too, while lock files do not.
    if (entry.name.find(".qvr") == std::string::npos ||
        scan.identityOf(entry.name, record.identity) != 0)
      continue;
    total += record.identity.size;
    records.push_back(std::move(record));
  }
  if (total <= kAllRecordsCap) return 0;
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.identity.modified < b.identity.modified;
  });
  int dropped = 0;
  for (const Record& record : records) {
    // With 2560 MiB in all and the oldest records at 300 and 400 MiB, the total falls to 2260 and
    // then 1860, below 2048, and two are dropped.
    if (total <= kAllRecordsCap) break;
    const std::string path = platform::NativePath(folder + record.name);
    // Compared as text, so `kept` must be in the native form that recordPlaceOf gives. Its size
    // still counts in the total.
    if (path == kept) continue;
    platform::RemoveFileQuietly(path);
    total -= record.identity.size;
    ++dropped;
  }
  return dropped;
}

std::string headInProgress(const RecordPlace& place) {
  return place.recordPath + ".new";
}

// What to do when the folder of the records cannot take one, and that nothing changed.
std::string recordFolderAdvice(const std::string& folder, const char* state) {
  // Begins with a full stop because it is appended to an error text that has none.
  return ". Free some space in " + folder +
         " or make it a folder that can be written, and try "
         "again; " +
         state;
}

}  // namespace quaverly
