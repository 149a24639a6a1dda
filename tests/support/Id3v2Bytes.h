#pragma once
// ID3v2 tags built byte by byte, for the tests and the benchmarks.
#include <cstdint>
#include <string>
#include <string_view>

namespace quaverly::test {

inline std::string synchsafeBytes(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 3; i >= 0; --i, value >>= 7)
    bytes[static_cast<size_t>(i)] = static_cast<char>(value & 0x7F);
  return bytes;
}

inline std::string bigEndianBytes(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 3; i >= 0; --i, value >>= 8)
    bytes[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
  return bytes;
}

// One frame: its id, its size as the version writes it, two flag bytes and the body.
inline std::string id3v2Frame(int version, std::string_view id, std::string_view body,
                              uint8_t formatFlags = 0) {
  const auto size = static_cast<uint32_t>(body.size());
  std::string frame(id);
  frame += version >= 4 ? synchsafeBytes(size) : bigEndianBytes(size);
  frame += '\0';
  frame += static_cast<char>(formatFlags);
  frame += body;
  return frame;
}

// A text frame body: the encoding byte (0 ISO 8859-1, 1 UTF-16 with BOM, 2 UTF-16BE,
// 3 UTF-8) and the text bytes as given.
inline std::string textBody(uint8_t encoding, std::string_view text) {
  std::string body;
  body.reserve(1 + text.size());
  body.push_back(static_cast<char>(encoding));
  body.append(text.data(), text.size());
  return body;
}

// A comment body in ISO 8859-1: language, description, text.
inline std::string commentBody(std::string_view description, std::string_view text) {
  std::string body("\0eng", 4);
  body += description;
  body += '\0';
  body += text;
  return body;
}

// A whole tag: header, `frames`, then `padding` zero bytes. `footer` appends a 2.4 footer.
inline std::string id3v2Tag(int version, std::string_view frames, size_t padding = 0,
                            uint8_t flags = 0, bool footer = false) {
  const auto size = static_cast<uint32_t>(frames.size() + padding);
  std::string head = "ID3";
  head += static_cast<char>(version);
  head += '\0';
  head += static_cast<char>(flags | (footer ? 0x10 : 0));
  head += synchsafeBytes(size);
  std::string tag = head + std::string(frames) + std::string(padding, '\0');
  if (footer) tag += "3DI" + head.substr(3);
  return tag;
}

}  // namespace quaverly::test
