#include "id3/AudioFacts.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/tiostream.h>
#include <taglib/xingheader.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "id3/Id3v1Block.h"
#include "id3/Id3v2Tag.h"

namespace quaverly {

namespace {

// The first frame is looked for in the first MiB of the audio and the last one in its
// last MiB, as players do: a file without frames is not read whole.
constexpr int64_t kSearchedBytes = 1 << 20;
// Reads are served from blocks of this size, one near the start and one near the end
// are all that a well-formed file needs.
constexpr int64_t kBlockSize = 8192;
// No MPEG audio frame is shorter than this (MPEG-2 layer III at 8 kbps and 24 kHz); a
// header that counts more frames than the audio could hold is not believed.
constexpr int64_t kShortestFrame = 24;

// The audio part of the file as a stream of its own that TagLib reads: position 0 is
// its first byte, and bytes beyond the searched start and end are not there.
class AudioStream : public TagLib::IOStream {
public:
  AudioStream(const platform::ReadAt& readAt, int64_t start, int64_t end)
      : readAt_(readAt), start_(start), length_(end - start) {}

  TagLib::FileName name() const override { return ""; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    const int64_t from = position_;
    const int64_t to = std::min(length_, from + static_cast<int64_t>(length));
    if (to <= from) return {};
    TagLib::ByteVector bytes(static_cast<unsigned int>(to - from), '\0');
    int64_t done = 0;
    while (from + done < to) {
      const int64_t at = from + done;
      if (!readable(at)) break;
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

private:
  struct Block {
    int64_t index = -1;
    int64_t size = 0;
    std::array<char, kBlockSize> bytes;
  };

  bool readable(int64_t at) const {
    return at < kSearchedBytes || at >= length_ - kSearchedBytes;
  }

  // Two blocks: the start and the end of the audio each keep theirs.
  const Block& blockAt(int64_t index) {
    for (Block& block : blocks_)
      if (block.index == index) return block;
    Block& block = blocks_[index * kBlockSize < length_ / 2 ? 0 : 1];
    block.index = index;
    const int64_t at = index * kBlockSize;
    const auto wanted = static_cast<size_t>(std::min(kBlockSize, length_ - at));
    block.size = static_cast<int64_t>(readAt_(start_ + at, block.bytes.data(), wanted));
    return block;
  }

  const platform::ReadAt& readAt_;
  int64_t start_, length_, position_ = 0;
  std::array<Block, 2> blocks_;
};

// The offset of the Xing or Info header in the first frame, after the side information.
int xingOffset(const TagLib::MPEG::Header& header) {
  const bool mono = header.channelMode() == TagLib::MPEG::Header::SingleChannel;
  if (header.version() == TagLib::MPEG::Header::Version1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

// The encoder's name and version that a LAME tag keeps after the Xing or Info fields,
// nine characters such as "LAME3.100", shown as "LAME 3.100".
std::string encoderOf(const TagLib::ByteVector& frame, size_t xingAt) {
  if (frame.size() < xingAt + 8) return {};
  const auto flags = static_cast<unsigned char>(frame[static_cast<unsigned int>(xingAt + 7)]);
  size_t at = xingAt + 8;
  if (flags & 0x1) at += 4;    // frame count
  if (flags & 0x2) at += 4;    // byte count
  if (flags & 0x4) at += 100;  // table of contents
  if (flags & 0x8) at += 4;    // quality
  constexpr size_t kNameLength = 9;
  if (frame.size() < at + kNameLength) return {};
  std::string name(frame.data() + at, kNameLength);
  while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
  const auto letters = std::find_if(name.begin(), name.end(), [](char c) {
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  });
  const bool printable = std::all_of(name.begin(), name.end(),
                                     [](char c) { return c > ' ' && c < 127; });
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

AudioFacts readAudioFacts(const platform::ReadAt& readAt, int64_t audioStart, int64_t audioEnd) {
  if (audioEnd <= audioStart) return unknown("it holds tags but no audio");
  AudioStream stream(readAt, audioStart, audioEnd);
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
  const TagLib::MPEG::Properties* properties = file.audioProperties();
  const long first = file.firstFrameOffset();
  if (!properties || first < 0) return unknown("no MPEG audio frame was found in it");
  const TagLib::MPEG::Header header(&file, first, false);
  if (!header.isValid() || header.sampleRate() <= 0)
    return unknown("no MPEG audio frame was found in it");

  AudioFacts facts;
  facts.sampleRate = header.sampleRate();
  facts.channels = properties->channels();
  file.seek(first);
  const TagLib::ByteVector frame = file.readBlock(static_cast<unsigned long>(header.frameLength()));
  const size_t xingAt = static_cast<size_t>(xingOffset(header));
  const bool info = frame.size() >= xingAt + 4 && frame.mid(static_cast<unsigned int>(xingAt), 4) ==
                                                      TagLib::ByteVector("Info", 4);
  const bool xing = frame.size() >= xingAt + 4 && frame.mid(static_cast<unsigned int>(xingAt), 4) ==
                                                      TagLib::ByteVector("Xing", 4);
  if (info || xing) facts.encoder = encoderOf(frame, xingAt);

  if (const TagLib::MPEG::XingHeader* vbr = properties->xingHeader()) {
    // TagLib works the play time out in an int; a header that counts more frames than
    // the audio holds would overflow it, and is not believed anyway.
    const int64_t frames = vbr->totalFrames();
    if (frames * kShortestFrame > audioEnd - audioStart)
      return unknown("its VBR header counts more frames than the file holds");
    facts.durationMs = (frames * header.samplesPerFrame() * 1000 + facts.sampleRate / 2) /
                       facts.sampleRate;
    facts.variableBitrate = !info;
  } else {
    facts.durationMs = properties->lengthInMilliseconds();
  }
  facts.bitrateKbps = properties->bitrate();
  if (facts.durationMs <= 0) return unknown("its play time cannot be worked out from its frames");
  return facts;
}

AudioFacts readAudioFacts(const platform::ReadAt& readAt, const platform::FileFacts& facts) {
  const int64_t start =
      static_cast<int64_t>(std::min<uint64_t>(id3v2::tagLength(facts.head).value_or(0),
                                              static_cast<uint64_t>(facts.size)));
  const bool hasId3v1 = facts.tail.size() == id3v1::kBlockSize &&
                        facts.tail.compare(0, 3, id3v1::kMarkerText) == 0;
  const int64_t end = facts.size - (hasId3v1 ? static_cast<int64_t>(id3v1::kBlockSize) : 0);
  return readAudioFacts(readAt, start, std::max(start, end));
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
