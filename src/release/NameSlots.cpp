#include "release/NameSlots.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/FileNames.h"

namespace quaverly {

namespace {

uint32_t hashOf(std::string_view name) {
  const uint64_t hash = platform::FileNameHashValue(name);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

static_assert(sizeof(NameSlots::Slot) == 12);

NameSlots::NameSlots(const std::vector<platform::FolderEntry>& listing, int rows,
                     const std::function<const std::string&(int)>& oldName, size_t added) {
  const size_t most = listing.size() + added;
  entries_.reserve(most);
  // At most half full, so that a look rarely goes past a second place.
  size_t places = 16;
  while (places < 2 * most) places *= 2;
  index_.assign(places, 0);
  for (const platform::FolderEntry& entry : listing) {
    const uint32_t hash = hashOf(entry.name);
    const size_t at = indexOf(entry.name, hash);
    if (index_[at] != 0) continue;
    Slot& slot = insert(entry.name, hash, at);
    slot.kind = entry.kind;
    slot.listed = true;
  }
  // A listed name that a row owns is then its old name, the same text as far as names
  // compare.
  for (int row = 1; row <= rows; ++row) {
    const std::string& name = oldName(row);
    const size_t at = indexOf(name, hashOf(name));
    if (index_[at] == 0) continue;
    Entry& entry = entries_[index_[at] - 1];
    if (entry.slot.owner != 0) continue;
    entry.slot.owner = row;
    entry.name = name.data();
    entry.lengthAndHash = static_cast<uint32_t>(name.size()) | (entry.lengthAndHash & 0xFF000000);
  }
  // The others are copied out of the listing.
  size_t text = 0;
  for (const Entry& entry : entries_)
    if (entry.slot.owner == 0) text += entry.text().size();
  listedText_ = std::make_unique_for_overwrite<char[]>(text);
  char* end = listedText_.get();
  for (Entry& entry : entries_) {
    if (entry.slot.owner != 0) continue;
    const std::string_view name = entry.text();
    name.copy(end, name.size());
    entry.name = end;
    end += name.size();
  }
}

size_t NameSlots::indexOf(std::string_view name, uint32_t hash) const {
  const size_t mask = index_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t place = index_[at];
    if (place == 0) return at;
    const Entry& entry = entries_[place - 1];
    if (entry.hashBits() == (hash >> 24) && platform::SameFileName(entry.text(), name)) return at;
  }
}

NameSlots::Slot& NameSlots::insert(std::string_view name, uint32_t hash, size_t at) {
  // More names than the table was made for would move the slots that callers hold.
  if (entries_.size() == entries_.capacity()) throw std::length_error("NameSlots is full");
  // A name too long for the table is not one of a folder.
  if (name.size() > 0xFFFFFF) throw std::length_error("NameSlots: name too long");
  entries_.push_back({name.data(), static_cast<uint32_t>(name.size()) | (hash & 0xFF000000), {}});
  index_[at] = static_cast<uint32_t>(entries_.size());
  return entries_.back().slot;
}

const NameSlots::Slot* NameSlots::find(std::string_view name) const {
  const uint32_t place = index_[indexOf(name, hashOf(name))];
  return place == 0 ? nullptr : &entries_[place - 1].slot;
}

NameSlots::Slot* NameSlots::find(std::string_view name) {
  return const_cast<Slot*>(std::as_const(*this).find(name));
}

NameSlots::Slot& NameSlots::add(std::string_view name) {
  const uint32_t hash = hashOf(name);
  const size_t at = indexOf(name, hash);
  if (index_[at] != 0) return entries_[index_[at] - 1].slot;
  return insert(name, hash, at);
}

std::vector<std::string> NameSlots::namesStartingWith(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_)
    if (platform::SameFileName(entry.text().substr(0, prefix.size()), prefix))
      names.emplace_back(entry.text());
  return names;
}

}  // namespace quaverly
