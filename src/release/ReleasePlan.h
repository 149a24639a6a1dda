#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ShortText.h"
#include "id3/Id3v2Update.h"
#include "naming/NamingCheck.h"
#include "release/RenameOrder.h"

namespace quaverly {

namespace platform {
class File;
class FolderScan;
}  // namespace platform

// The tag values that the run cuts to fit their fields, a bit each: a plan holds two
// for every file.
struct TagCuts {
  bool artist : 1 = false;
  bool title : 1 = false;
  bool album : 1 = false;
  bool comment : 1 = false;
  bool year : 1 = false;
  bool any() const { return artist || title || album || comment || year; }
};

// What the run does with the file of one row. A plan holds one for every row of the
// table, so its fields are laid out to leave no gaps and keep rare texts off the heap.
struct PlannedFile {
  int row = 0;             // 1 to count, in table order
  bool renames = false;    // the run will give the file newName
  bool writesTag = false;  // the run will rewrite its tag(s)
  // What planning found on disk under oldName.
  bool present = false;     // a regular file that the run may tag and rename
  bool hasId3v1 = false;    // it ends with an ID3v1 block (id3v1Block)
  bool addsTags = false;    // a file without any tag that gets an ID3v1 tag (and an ID3v2 tag)
  bool hardLinked = false;  // more than one name: the new tag goes through a copy
  bool variableBitrate = false;

private:
  bool valued_ = false;  // the ID3v2 values are set (see id3v2Values())

public:
  // The values cut to fit the ID3v1 tag, and those with a character that it writes as
  // another; both only when the run writes an ID3v1 tag (the file has one or gets one).
  TagCuts cuts;
  TagCuts textChanged;
  // What the run does with the ID3v2 tag at the head of the file (see id3v2Values()).
  id3v2::Route id3v2 = id3v2::Route::none;
  // What the plan read of the audio (0 / empty when unknown). A plan made for a run
  // reads it only when the NFO template names it. The channels (1 or 2) take the byte
  // left over beside the flags above.
  std::uint8_t channels = 0;
  int bitrateKbps = 0;
  int sampleRate = 0;
  int64_t durationMs = 0;

  std::string oldName, newName;  // plain names inside sourceFolder
  // The tag text the run writes, as UTF-8: cut to the fields' widths in Latin-1
  // characters; the run turns it into Latin-1 as it writes it.
  std::string title, artist, album, year, comment;
  ShortText id3v2Frames;  // the frames the run sets in the ID3v2 tag, "TIT2, TPE1, TRCK"
  // The encoder that the audio names, "LAME 3.100" (held in place); empty when it names
  // none or the plan did not read the audio.
  ShortText encoder;

  std::uint64_t size = 0;  // its size in bytes, when present
  // What the file is, as the plan's one look found it: the run and the record know it by
  // this, never by its name alone.
  std::uint64_t device = 0, inode = 0;
  std::int64_t modified = 0;  // nanoseconds since 1970
  // Its status change time when that alone tells the run it is untouched since (see
  // platform::FolderScan::changeTimeTells), else 0. Not on record: the run's own renames
  // change it.
  std::int64_t changed = 0;
  // XXH3 of the bytes the run changes: the ID3v2 tag when the run writes one (see
  // coversHead()), then the last 128 bytes (fewer in a shorter file).
  std::uint64_t fingerprint = 0;
  // The file as the plan opened it, kept for the run, which writes only through it;
  // empty when the plan was not made for a run, the run leaves its tags alone, or the
  // open files ran out.
  std::shared_ptr<platform::File> opened;
  // The 128 bytes of the ID3v1 block as planning read them, when hasId3v1.
  id3v1::Block id3v1Block{};

  // Whether the run writes the ID3v2 tag at the head (and so the fingerprint covers it).
  bool coversHead() const { return id3v2 == id3v2::Route::inPlace || id3v2 == id3v2::Route::copy; }

  // The name the file has when the run is over.
  const std::string& finalName() const { return renames ? newName : oldName; }

  // The ID3v1 block as planning read it; empty without one.
  std::string_view oldId3v1() const {
    return hasId3v1 ? std::string_view(id3v1Block.data(), id3v1Block.size()) : std::string_view();
  }

  // The temporary name of the file that opens a cycle of renames; empty for any other.
  const std::string& viaName() const;
  void setViaName(std::string name);

  // The values the run writes into the ID3v2 tag (uncut, UTF-8): the tag text above
  // where the ID3v1 tag takes it whole, with the track number; all empty when the run
  // writes no tag.
  id3v2::Values id3v2Values() const;
  // Sets them, once the tag text is set; a value is kept apart only where it is not
  // that text.
  void setId3v2Values(id3v2::Values values);

private:
  // The title, artist, album, year and comment of the ID3v2 tag, when one of them is
  // not the tag text above (the ID3v1 tag cuts it, say).
  struct Uncut {
    std::string title, artist, album, year, comment;
  };
  // Values that few files have, behind one pointer that is copied with the file as its
  // texts are; nothing is allocated for a file without them.
  template <class T>
  class Box {
  public:
    Box() = default;
    Box(const Box& other) : values_(other ? std::make_unique<T>(*other) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other) { return *this = Box(other); }
    Box& operator=(Box&&) noexcept = default;
    Box& operator=(std::unique_ptr<T> values) {
      values_ = std::move(values);
      return *this;
    }
    explicit operator bool() const { return values_ != nullptr; }
    const T& operator*() const { return *values_; }
    const T* operator->() const { return values_.get(); }
    // The values to change, made empty when there are none yet.
    T& open() {
      if (!values_) values_ = std::make_unique<T>();
      return *values_;
    }

  private:
    std::unique_ptr<T> values_;
  };
  Box<Uncut> uncut_;
  ShortText track_;           // the ID3v2 tag's track number
  Box<std::string> viaName_;  // set for the few files that open a cycle of renames
};

struct ReleasePlan {
  std::vector<PlannedFile> files;       // one per row 1 to count
  std::vector<NamingFinding> findings;  // by row (0 first), then by kind
  bool blocked() const;                 // some finding blocks

  std::string folder;        // sourceFolder with its trailing separator
  std::string nfoName;       // the NFO file the run writes; empty when it writes none
  std::string nfoText;       // what the run writes into it (a plan made for a run only)
  int nfoLines = 0;          // the template lines it took, for the run's status
  std::string playlistName;  // the playlist the run writes; empty when it writes none
  std::string sfvName;       // the SFV file the run writes last; empty when it writes none
  int renamedCount = 0, taggedCount = 0;
  bool stopped = false;  // onProgress asked to stop while planning: the plan is partial

  // The files the run changes, in the order it takes them: those that keep their names,
  // then the renames in an order where each lands on a free name.
  std::vector<RenameStep> order;
  // The folder as the plan opened it; the run renames and opens files relative to it.
  std::shared_ptr<const platform::FolderScan> folderAccess;
  // The temporary files that a run or an undo cut short left in the folder, as the
  // listing found them (a plan made for a run only).
  std::vector<std::string> leftovers;
};

// The text of the error that a blocked plan gives: "Make Release cannot start:" and
// the blocking findings' messages, one a line, at most 10 and then "and N more".
std::string cannotStartMessage(const ReleasePlan& plan);

}  // namespace quaverly
