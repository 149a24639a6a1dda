#include "support/Mp3Bytes.h"

namespace quaverly::test {

std::string mp3Bytes(size_t audioBytes, std::string_view tag) {
  std::string bytes;
  bytes.reserve(audioBytes + 128);
  // MPEG-1 layer III frames of 96 bytes (32 kbps, 48 kHz, mono), so that the audio
  // reads as the audio of a real file; the last one may be cut short.
  constexpr size_t kFrameLength = 96;
  constexpr unsigned char kFrameHeader[] = {0xFF, 0xFB, 0x14, 0xC0};
  for (size_t i = 0; i < audioBytes; ++i) {
    const size_t inFrame = i % kFrameLength;
    bytes += static_cast<char>(inFrame < 4 ? kFrameHeader[inFrame] : (i * 7 + 3) & 0x7F);
  }
  if (!tag.empty()) {
    std::string block(tag.substr(0, 128));
    block.resize(128, '\0');
    bytes += block;
  }
  return bytes;
}

std::string id3Block(std::string_view title, std::string_view artist, std::string_view album,
                     std::string_view year, std::string_view comment, uint8_t genre, char pad) {
  std::string block = "TAG";
  auto field = [&](std::string_view value, size_t width) {
    std::string text(value.substr(0, width));
    text.resize(width, pad);
    block += text;
  };
  field(title, 30);
  field(artist, 30);
  field(album, 30);
  field(year, 4);
  field(comment, 30);
  block += static_cast<char>(genre);
  return block;
}

}  // namespace quaverly::test
