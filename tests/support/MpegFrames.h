#pragma once
// MPEG audio frames built byte by byte: constant and variable bitrates, a Xing, Info or
// VBRI header in the first frame, and a LAME tag after it.

#include <cstdint>
#include <string>

namespace quaverly::test {

enum class MpegVersion { mpeg1, mpeg2, mpeg25 };

struct FrameFormat {
  MpegVersion version = MpegVersion::mpeg1;
  int bitrateIndex = 9;     // 128 kbps for MPEG-1 layer III
  int sampleRateIndex = 1;  // 48 kHz for MPEG-1
  bool mono = false;
};

inline int bitrateOf(const FrameFormat& format) {
  static const int mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  return (format.version == MpegVersion::mpeg1 ? mpeg1 : mpeg2)[format.bitrateIndex];
}

inline int sampleRateOf(const FrameFormat& format) {
  static const int rates[] = {44100, 48000, 32000};
  const int base = rates[format.sampleRateIndex];
  return format.version == MpegVersion::mpeg1   ? base
         : format.version == MpegVersion::mpeg2 ? base / 2
                                                : base / 4;
}

inline int samplesPerFrame(const FrameFormat& format) {
  return format.version == MpegVersion::mpeg1 ? 1152 : 576;
}

// Layer III, no padding.
inline int frameLength(const FrameFormat& format) {
  const int factor = format.version == MpegVersion::mpeg1 ? 144 : 72;
  return factor * bitrateOf(format) * 1000 / sampleRateOf(format);
}

inline std::string frameHeader(const FrameFormat& format) {
  const int versionBits = format.version == MpegVersion::mpeg1   ? 3
                          : format.version == MpegVersion::mpeg2 ? 2
                                                                 : 0;
  std::string header(4, '\0');
  header[0] = '\xFF';
  header[1] = static_cast<char>(0xE0 | versionBits << 3 | 1 << 1 | 1);  // layer III, no CRC
  header[2] = static_cast<char>(format.bitrateIndex << 4 | format.sampleRateIndex << 2);
  header[3] = static_cast<char>(format.mono ? 0xC0 : 0x00);
  return header;
}

// One frame: its header, then `fill` up to its length (no byte of it 0xFF).
inline std::string frame(const FrameFormat& format, char fill = 0x55) {
  std::string bytes = frameHeader(format);
  bytes.resize(static_cast<size_t>(frameLength(format)), fill);
  return bytes;
}

inline std::string frames(const FrameFormat& format, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += frame(format, static_cast<char>(0x20 + i % 64));
  return bytes;
}

inline void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

inline size_t sideInfoEnd(const FrameFormat& format) {
  if (format.version == MpegVersion::mpeg1) return format.mono ? 21 : 36;
  return format.mono ? 13 : 21;
}

// A first frame holding a Xing or Info header with frame and byte counts, a table of
// contents and a quality, then `encoder` (nine characters, "LAME3.100") as LAME writes it.
inline std::string xingFrame(const FrameFormat& format, const char* tag, uint32_t frameCount,
                             uint32_t byteCount, const std::string& encoder) {
  std::string bytes = frame(format, 0);
  size_t at = sideInfoEnd(format);
  bytes.replace(at, 4, tag);
  putBigEndian(bytes, at + 4, 0x0F);
  putBigEndian(bytes, at + 8, frameCount);
  putBigEndian(bytes, at + 12, byteCount);
  for (int i = 0; i < 100; ++i)
    bytes[at + 16 + static_cast<size_t>(i)] = static_cast<char>(i * 255 / 100);
  putBigEndian(bytes, at + 116, 57);
  if (!encoder.empty()) bytes.replace(at + 120, encoder.size(), encoder);
  return bytes;
}

// A first frame holding a VBRI header, always 32 bytes after the frame header.
inline std::string vbriFrame(const FrameFormat& format, uint32_t frameCount, uint32_t byteCount) {
  std::string bytes = frame(format, 0);
  constexpr size_t at = 36;
  bytes.replace(at, 4, "VBRI");
  bytes[at + 5] = 1;  // version
  putBigEndian(bytes, at + 10, byteCount);
  putBigEndian(bytes, at + 14, frameCount);
  return bytes;
}

}  // namespace quaverly::test
