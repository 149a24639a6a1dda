#pragma once
// A text in 16 bytes, half a std::string: up to 15 bytes are held in place, a longer
// text on the heap. For the texts of which a plan holds one for every file and that
// are mostly short or empty.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quaverly {

class ShortText {
public:
  static constexpr size_t kInPlace = 15;  // the longest text held without the heap

  ShortText() noexcept = default;
  // From any text, as a std::string is.
  ShortText(std::string_view text) { assign(text); }                         // NOLINT
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}  // NOLINT
  ShortText(const char* text) : ShortText(std::string_view(text)) {}         // NOLINT
  ShortText(const ShortText& other) : ShortText(other.view()) {}
  ShortText(ShortText&& other) noexcept;
  ShortText& operator=(const ShortText& other);
  ShortText& operator=(ShortText&& other) noexcept;
  ~ShortText() { release(); }

  void assign(std::string_view text);
  void clear() noexcept;

  std::string_view view() const noexcept;
  operator std::string_view() const noexcept { return view(); }  // NOLINT: a text
  std::string str() const { return std::string(view()); }
  size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return bytes_[kTag] == 0; }

  friend bool operator==(const ShortText& a, std::string_view b) noexcept { return a.view() == b; }

private:
  // The last byte tells the text's length when it is held in place, or kOnHeap; a text
  // on the heap has its pointer and its length (4 bytes) at the start.
  static constexpr size_t kTag = 15;
  static constexpr unsigned char kOnHeap = 0xFF;
  bool onHeap() const noexcept { return static_cast<unsigned char>(bytes_[kTag]) == kOnHeap; }
  char* heap() const noexcept;
  void release() noexcept;

  alignas(8) char bytes_[16] = {};
};
static_assert(sizeof(ShortText) == 16);

std::ostream& operator<<(std::ostream& out, const ShortText& text);

}  // namespace quaverly
