#pragma once
// The names of a folder and of the renames a plan makes there, each with what holds it.
// A plan of a hundred thousand files looks up twice as many names, so the table is made
// small: each name of the listing is kept once, in one block of text, a new name is not
// copied at all, and a name takes a slot of 24 bytes and 8 to 16 bytes of index.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FolderScan.h"

namespace quaverly {

class NameSlots {
public:
  struct Slot {
    int32_t owner = 0;  // the row whose old name it is; 0: none
    int32_t claim = 0;  // the row that the run renames to it; 0: none
    platform::EntryKind kind = platform::EntryKind::file;  // what the listing found
    bool listed = false;  // the listing found an entry of this name
  };

  // The names of `listing` (of two that compare the same, the first), each owned by the
  // first of the rows 1 to `rows` whose old name `oldName(row)` gives it, with room for
  // `added` names more. A name that a row owns is that row's text, which must stay as
  // long as the table; the others are copied: the table does not refer to `listing`.
  NameSlots(const std::vector<platform::FolderEntry>& listing, int rows,
            const std::function<const std::string&(int)>& oldName, size_t added);
  NameSlots() : NameSlots({}, 0, {}, 0) {}
  // Moved, never copied: the slots refer to the table's own text.
  NameSlots(NameSlots&&) = default;
  NameSlots& operator=(NameSlots&&) = default;
  NameSlots(const NameSlots&) = delete;
  NameSlots& operator=(const NameSlots&) = delete;

  // The slot of `name` compared as the file system compares names, or nullptr. Slots
  // stay where they are while names are added.
  Slot* find(std::string_view name);
  const Slot* find(std::string_view name) const;
  size_t count(std::string_view name) const { return find(name) ? 1 : 0; }
  // The slot of `name`, added (not listed, held by no row) when there is none. The
  // table refers to `name`, which must stay as long as the table; at most `added`
  // names are added.
  Slot& add(std::string_view name);
  // The names that begin with `prefix` (compared as names are), in no order.
  std::vector<std::string> namesStartingWith(std::string_view prefix) const;

private:
  // 24 bytes: the name's bytes and length (24 bits, names are far shorter), 8 bits of
  // its hash that save most comparisons of names, and the slot.
  struct Entry {
    const char* name;
    uint32_t lengthAndHash;
    Slot slot;
    std::string_view text() const { return {name, lengthAndHash & 0xFFFFFF}; }
    uint8_t hashBits() const { return static_cast<uint8_t>(lengthAndHash >> 24); }
  };
  size_t indexOf(std::string_view name, uint32_t hash) const;  // where it is, or would be
  Slot& insert(std::string_view name, uint32_t hash, size_t at);

  std::unique_ptr<char[]> listedText_;  // the names of the listing, one after another
  std::vector<Entry> entries_;          // in the order added; never moved
  std::vector<uint32_t> index_;         // open addressing: 0 for none, else an entry's place + 1
};

}  // namespace quaverly
