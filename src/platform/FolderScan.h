#pragma once
// An open folder: the release plan reads the folder once and each file at most once
// through it, and the run then renames and opens its files relative to the same folder,
// so that a folder renamed or replaced meanwhile is never mistaken for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

namespace quaverly::platform {

enum class EntryKind : uint8_t {
  file,  // a regular file
  folder,
  link,   // a symbolic link, whatever it points to
  other,  // a FIFO, a socket or a device
};

struct FolderEntry {
  std::string name;
  EntryKind kind;
  uint64_t inode = 0;  // as the listing gives it
};

// What one look at a file found.
struct FileFacts {
  int openError = 0;  // the system's code for a failed open, 0 when the file was opened
  EntryKind kind = EntryKind::other;
  int64_t size = 0;
  bool writable = false;       // not read-only, and this user may write it
  std::string tail;            // its last bytes, as many as asked for when the file has them
  std::string head;            // its first bytes, as many as asked for and the file has
  FileIdentity identity;       // of the open file
  std::shared_ptr<File> file;  // the open file, when it was asked to be kept

  // Empties the facts for the next file; the texts keep their room.
  void clear();
};

// Reads up to `length` bytes of an open file at `position`; fewer at its end, 0 past it
// or on a failure.
using ReadAt = std::function<size_t(int64_t position, char* buffer, size_t length)>;
// Called while a look has the file open, after its head and tail are read, so that a
// reader of its contents needs no second open by name.
using WhileOpen = std::function<void(const ReadAt& readAt, const FileFacts& facts)>;

class FolderScan {
public:
  // Opens the folder; exists() tells whether that worked.
  explicit FolderScan(const std::string& folder);
  ~FolderScan();
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;

  bool exists() const;
  // Whether entries may be created, renamed and removed in it: the read-only rule of the
  // platform layer (the owner may not write), then what the system allows this user.
  bool writable() const;
  // Every entry but "." and "..", in no particular order, in one pass over the folder;
  // the kinds come from that pass wherever the file system gives them.
  std::vector<FolderEntry> entries() const;
  // The whole length of the head that the first bytes of a file announce; 0 or less
  // than their own length when they announce no more.
  using HeadLength = uint64_t (*)(std::string_view firstBytes);

  // Opens the entry for reading without following a link and without waiting (a FIFO
  // never blocks), and reads its last `tailBytes` bytes when it is a regular file that
  // long, and up to `headBytes` bytes from its start; with `headLength`, the head is
  // then read on to the length those bytes announce, as far as the file goes. Writes
  // nothing, not even the file's access time where the system allows. A link, or a name
  // holding a separator, is not opened.
  FileFacts inspect(const std::string& name, size_t tailBytes, size_t headBytes = 0) const;
  // The same into `facts`, whose texts keep their room from one file to the next.
  // With `forWriting` the file is opened for reading and writing, so that whatever
  // refuses a write (the mode, an immutable flag, a read-only mount) is found now as
  // openError; with `keep` the open file is given back in `facts.file`.
  // `whileOpen` is called for a regular file that was read without a failure.
  void inspect(const std::string& name, size_t tailBytes, size_t headBytes, FileFacts& facts,
               HeadLength headLength = nullptr, bool forWriting = false, bool keep = false,
               const WhileOpen& whileOpen = {}) const;

  // The identity of the entry `name` itself (a link is not followed); 0, or the errno.
  int identityOf(const std::string& name, FileIdentity& identity) const;
  // Opens the regular file `name` without following a link and without waiting; a
  // link, a FIFO, a folder or a device is refused (ErrorKind::notAFile). 0, or the
  // system's code.
  int open(const std::string& name, bool forWriting, std::optional<File>& file) const;
  // Renames `from` to `to` in this folder, never over an existing entry (EEXIST).
  // 0, or the errno.
  int rename(const std::string& from, const std::string& to) const;
  // The identity of the folder itself.
  FileIdentity identity() const;
  // Whether a file looked at through this folder, whose identity then was `identity`,
  // is known to be untouched as long as its change time stays: the file system sets that
  // time on every write, rename, new or removed link and change of mode, and it was set
  // before this folder was opened, so that no later change can give it the same value.
  bool changeTimeTells(const FileIdentity& identity) const;

private:
#ifdef _WIN32
  std::string folder_;      // with a separator at its end
  void* handle_ = nullptr;  // the folder, held open so that it stays where it is
#else
  int fd_ = -1;
  int64_t changeTimesBefore_ = 0;  // the coarse clock when the folder was opened, when
                                   // its file system keeps change times it can be trusted on
#endif
};

}  // namespace quaverly::platform
