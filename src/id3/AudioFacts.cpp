#include "id3/AudioFacts.h"

#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/tiostream.h>
#include <taglib/xingheader.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "id3/Id3v1Block.h"
#include "id3/Id3v2Tag.h"

namespace quaverly {

namespace {

// The first frame is looked for in the first MiB of the audio, as players do: a file
// without frames is not read whole.
constexpr int64_t kSearchedBytes = 1 << 20;
// The audio is read in blocks of this size; the first one holds the first frame and its
// VBR header in nearly every file, so a look costs one read.
constexpr int64_t kBlockSize = 4096;
// No MPEG audio frame is shorter than this (MPEG-2 layer III at 8 kbps and 24 kHz); a
// header that counts more frames than the audio could hold is not believed.
constexpr int64_t kShortestFrame = 24;
// An APE tag may stand between the audio and the ID3v1 block: its footer.
constexpr int64_t kApeFooterSize = 32;
constexpr std::string_view kApeMarker = "APETAGEX";
// A VBRI header stands 32 bytes after the frame header, whatever the version.
constexpr size_t kVbriOffset = 36;

// The audio part of the file as a stream of its own that TagLib reads: position 0 is
// its first byte. Reads go through two cached blocks.
class AudioStream : public TagLib::IOStream {
public:
  AudioStream(const platform::ReadAt& readAt, int64_t start, int64_t end,
              std::string_view firstBytes)
      : readAt_(readAt), start_(start), length_(end - start), firstBytes_(firstBytes) {}

  TagLib::FileName name() const override { return ""; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    const int64_t from = position_;
    const int64_t to = std::min(length_, from + static_cast<int64_t>(length));
    if (to <= from) return {};
    TagLib::ByteVector bytes(static_cast<unsigned int>(to - from), '\0');
    int64_t done = 0;
    while (from + done < to) {
      const int64_t at = from + done;
      const Block& block = blockAt(at / kBlockSize);
      const int64_t offset = at - block.index * kBlockSize;
      const int64_t take = std::min<int64_t>(block.size - offset, to - at);
      if (take <= 0) break;
      std::memcpy(bytes.data() + done, block.bytes.data() + offset, static_cast<size_t>(take));
      done += take;
    }
    bytes.resize(static_cast<unsigned int>(done));
    position_ = from + done;
    return bytes;
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position from) override {
    const int64_t base = from == Beginning ? 0 : from == Current ? position_ : length_;
    position_ = std::clamp<int64_t>(base + offset, 0, length_);
  }
  long tell() const override { return static_cast<long>(position_); }
  long length() override { return static_cast<long>(length_); }
  void truncate(long) override {}

  // The bytes from `at` to the end of the block that holds them, without a copy; empty
  // past the end.
  std::string_view peek(int64_t at) {
    if (at < 0 || at >= length_) return {};
    const Block& block = blockAt(at / kBlockSize);
    const int64_t offset = at - block.index * kBlockSize;
    if (offset >= block.size) return {};
    return {block.bytes.data() + offset, static_cast<size_t>(block.size - offset)};
  }

private:
  struct Block {
    int64_t index = -1;
    int64_t size = 0;
    std::array<char, kBlockSize> bytes;
  };

  // Block `index`, read unless one of the two held is it; the other one is replaced.
  const Block& blockAt(int64_t index) {
    for (size_t i = 0; i < blocks_.size(); ++i) {
      if (blocks_[i].index != index) continue;
      lastUsed_ = i;
      return blocks_[i];
    }
    lastUsed_ = 1 - lastUsed_;
    Block& block = blocks_[lastUsed_];
    block.index = index;
    const int64_t at = index * kBlockSize;
    const auto wanted = static_cast<size_t>(std::min(kBlockSize, length_ - at));
    const auto from = static_cast<size_t>(start_ + at);
    if (from + wanted <= firstBytes_.size()) {
      std::memcpy(block.bytes.data(), firstBytes_.data() + from, wanted);
      block.size = static_cast<int64_t>(wanted);
    } else {
      block.size = static_cast<int64_t>(readAt_(start_ + at, block.bytes.data(), wanted));
    }
    return block;
  }

  const platform::ReadAt& readAt_;
  int64_t start_, length_, position_ = 0;
  std::string_view firstBytes_;  // the file's, from its start
  std::array<Block, 2> blocks_;
  size_t lastUsed_ = 0;
};

// TagLib reads frame headers from a file of its own; this one is only the stream, with
// no tags to parse.
class AudioFile : public TagLib::File {
public:
  explicit AudioFile(AudioStream& stream) : TagLib::File(&stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// The first valid frame, as TagLib's MPEG file looks for it: a frame sync whose header
// is valid and followed by another frame's; -1 when the searched bytes hold none. The
// syncs are looked for in the stream's own blocks.
long firstFrameOffset(AudioStream& stream, AudioFile& file,
                      std::optional<TagLib::MPEG::Header>& header) {
  const int64_t searched = std::min<int64_t>(stream.length(), kSearchedBytes);
  int64_t position = 0;
  bool afterFF = false;  // the byte before `position` is 0xFF
  while (position < searched) {
    const std::string_view bytes = stream.peek(position);
    if (bytes.empty()) return -1;
    for (size_t i = 0; i < bytes.size() && position + static_cast<int64_t>(i) < searched; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (afterFF && (byte & 0xE0) == 0xE0) {
        const long at = static_cast<long>(position + static_cast<int64_t>(i) - 1);
        header.emplace(&file, at, true);
        if (header->isValid()) return at;
      }
      afterFF = byte == 0xFF;
    }
    position += static_cast<int64_t>(bytes.size());
  }
  return -1;
}

// The bytes of an APE tag at the end of the audio, or 0, from the audio's last bytes.
int64_t apeTagSize(std::string_view lastBytes, int64_t length) {
  if (lastBytes.size() < kApeFooterSize) return 0;
  const std::string_view footer = lastBytes.substr(lastBytes.size() - kApeFooterSize);
  if (footer.substr(0, kApeMarker.size()) != kApeMarker) return 0;
  const auto word = [&footer](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
      value |= static_cast<uint32_t>(static_cast<unsigned char>(footer[at + i])) << (8 * i);
    return value;
  };
  constexpr uint32_t kHasHeader = 1u << 31;
  const int64_t size = word(12) + ((word(20) & kHasHeader) ? kApeFooterSize : 0);
  return std::min(size, length);
}

// The offset of the Xing or Info header in the first frame, after the side information.
int xingOffset(const TagLib::MPEG::Header& header) {
  const bool mono = header.channelMode() == TagLib::MPEG::Header::SingleChannel;
  if (header.version() == TagLib::MPEG::Header::Version1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

// The encoder's name and version that a LAME tag keeps after the Xing or Info fields,
// nine characters such as "LAME3.100", shown as "LAME 3.100".
std::string encoderOf(std::string_view frame, size_t xingAt) {
  if (frame.size() < xingAt + 8) return {};
  const auto flags = static_cast<unsigned char>(frame[xingAt + 7]);
  size_t at = xingAt + 8;
  if (flags & 0x1) at += 4;    // frame count
  if (flags & 0x2) at += 4;    // byte count
  if (flags & 0x4) at += 100;  // table of contents
  if (flags & 0x8) at += 4;    // quality
  constexpr size_t kNameLength = 9;
  if (frame.size() < at + kNameLength) return {};
  std::string name(frame.substr(at, kNameLength));
  while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
  const auto letters = std::find_if(name.begin(), name.end(), [](char c) {
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  });
  const bool printable =
      std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
  if (!printable || letters == name.begin() || letters == name.end()) return {};
  const size_t split = static_cast<size_t>(letters - name.begin());
  return name.substr(0, split) + " " + name.substr(split);
}

AudioFacts unknown(std::string problem) {
  AudioFacts facts;
  facts.problem = std::move(problem);
  return facts;
}

}  // namespace

// The arithmetic is that of TagLib's MPEG properties, over its frame header and VBR
// header classes: the play time of a VBR header's frame count, else of a constant
// bitrate over the audio's bytes. Its own MPEG file would parse tags that the plan has
// read already, and look for the last frame byte by byte: more than the rest of a look.
AudioFacts readAudioFacts(const platform::ReadAt& readAt, int64_t audioStart, int64_t audioEnd,
                          std::string_view firstBytes, std::string_view lastBytes) {
  if (audioEnd <= audioStart) return unknown("it holds tags but no audio");
  AudioStream stream(readAt, audioStart, audioEnd, firstBytes);
  AudioFile file(stream);
  std::optional<TagLib::MPEG::Header> found;
  const long first = firstFrameOffset(stream, file, found);
  if (first < 0 || found->sampleRate() <= 0 || found->samplesPerFrame() <= 0)
    return unknown("no MPEG audio frame was found in it");
  const TagLib::MPEG::Header& header = *found;

  AudioFacts facts;
  facts.sampleRate = header.sampleRate();
  facts.channels = header.channelMode() == TagLib::MPEG::Header::SingleChannel ? 1 : 2;
  // The first frame as TagLib's VBR header reads it; only a frame that holds a VBR
  // header's marker is handed over, which spares the copy for a plain one.
  std::string_view frame = stream.peek(first).substr(0, static_cast<size_t>(header.frameLength()));
  TagLib::ByteVector whole;
  if (frame.size() < static_cast<size_t>(header.frameLength())) {
    file.seek(first);
    whole = file.readBlock(static_cast<unsigned long>(header.frameLength()));
    frame = std::string_view(whole.data(), whole.size());
  }
  const auto marked = [&frame](size_t at, std::string_view marker) {
    return frame.size() >= at + marker.size() && frame.substr(at, marker.size()) == marker;
  };
  const size_t xingAt = static_cast<size_t>(xingOffset(header));
  const bool info = marked(xingAt, "Info"), xing = marked(xingAt, "Xing");
  if (info || xing) facts.encoder = encoderOf(frame, xingAt);

  const int64_t length = audioEnd - audioStart;
  const bool vbrMarked = info || xing || marked(kVbriOffset, "VBRI");
  const TagLib::MPEG::XingHeader vbr(
      vbrMarked ? TagLib::ByteVector(frame.data(), static_cast<unsigned int>(frame.size()))
                : TagLib::ByteVector());
  if (vbr.isValid()) {
    // A header that counts more frames than the audio holds is not believed (TagLib's
    // own arithmetic would overflow its int for 10^9 frames).
    const int64_t frames = vbr.totalFrames();
    if (frames * kShortestFrame > length)
      return unknown("its VBR header counts more frames than the file holds");
    const double ms = frames * header.samplesPerFrame() * 1000.0 / facts.sampleRate;
    facts.durationMs = static_cast<int64_t>(ms + 0.5);
    facts.bitrateKbps = static_cast<int>(vbr.totalSize() * 8.0 / ms + 0.5);
    facts.variableBitrate = !info;
  } else if (header.bitrate() > 0) {
    const int64_t audio = length - apeTagSize(lastBytes, length) - first;
    facts.bitrateKbps = header.bitrate();
    facts.durationMs = static_cast<int64_t>(audio * 8.0 / facts.bitrateKbps + 0.5);
  }
  if (facts.durationMs <= 0) return unknown("its play time cannot be worked out from its frames");
  return facts;
}

AudioFacts readAudioFacts(const platform::ReadAt& readAt, const platform::FileFacts& facts) {
  const int64_t start = static_cast<int64_t>(std::min<uint64_t>(
      id3v2::tagLength(facts.head).value_or(0), static_cast<uint64_t>(facts.size)));
  const bool hasId3v1 =
      facts.tail.size() == id3v1::kBlockSize && facts.tail.compare(0, 3, id3v1::kMarkerText) == 0;
  const int64_t end = facts.size - (hasId3v1 ? static_cast<int64_t>(id3v1::kBlockSize) : 0);
  // The look's last bytes end the audio when there is no ID3v1 block; an APE tag before
  // an ID3v1 block is not looked for, as that would cost a read of its own.
  return readAudioFacts(readAt, start, std::max(start, end), facts.head,
                        hasId3v1 ? std::string_view() : std::string_view(facts.tail));
}

std::string playTimeText(int64_t durationMs) {
  if (durationMs <= 0) return "?:??";
  const int64_t seconds = (durationMs + 500) / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

}  // namespace quaverly
