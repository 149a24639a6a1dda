/*
 * Keeps a text either in the object's own bytes or in a heap array that the object alone owns. The
 * tag byte decides which, so view and release both ask it first. Copies go through assign and get
 * an array of their own, while moves take over the raw bytes, pointer included.
 */
#include "core/ShortText.h"

#include <cstring>
#include <ostream>

namespace quaverly {

char* ShortText::heap() const noexcept {
  char* text = nullptr;
  std::memcpy(&text, bytes_, sizeof text);
  return text;
}

std::string_view ShortText::view() const noexcept {
  if (!onHeap()) return {bytes_, static_cast<size_t>(bytes_[kTag])};
  uint32_t size = 0;
  std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
  return {heap(), size};
}

void ShortText::release() noexcept {
  if (onHeap()) delete[] heap();
  // Tag 0 is the empty text held in place, so a second release frees nothing.
  bytes_[kTag] = 0;
}

void ShortText::clear() noexcept {
  release();
}

void ShortText::assign(std::string_view text) {
  // `text` may be this text itself: it is copied before the old one goes.
  if (text.size() <= kInPlace) {
    char copy[kInPlace];
    std::memcpy(copy, text.data(), text.size());
    release();
    std::memcpy(bytes_, copy, text.size());
    bytes_[kTag] = static_cast<char>(text.size());
    return;
  }
  // Allocated before the release: if new throws, the old text is still whole.
  char* const copy = new char[text.size()];
  std::memcpy(copy, text.data(), text.size());
  release();
  const auto size = static_cast<uint32_t>(text.size());
  std::memcpy(bytes_, &copy, sizeof copy);
  std::memcpy(bytes_ + sizeof copy, &size, sizeof size);
  bytes_[kTag] = static_cast<char>(kOnHeap);
}

ShortText::ShortText(ShortText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // The array now belongs here; with tag 0 the other's destructor does not free it too.
  other.bytes_[kTag] = 0;
}

ShortText& ShortText::operator=(const ShortText& other) {
  if (this != &other) assign(other.view());
  return *this;
}

ShortText& ShortText::operator=(ShortText&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const ShortText& text) {
  return out << text.view();
}

}  // namespace quaverly
