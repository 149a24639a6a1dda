#include "id3/Id3v2Tag.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "core/Utf8Text.h"

namespace quaverly::id3v2 {

namespace {

// Header flags, byte 5.
constexpr uint8_t kUnsynchronised = 0x80, kExtendedHeader = 0x40, kExperimental = 0x20,
                  kFooter = 0x10;
constexpr size_t kFooterSize = 10, kFrameHeaderSize = 10;
constexpr int kFreshVersion = 3;  // the version of a tag given to a file without one
// A frame's second flags byte in version 2.4: its own unsynchronisation.
constexpr uint8_t kFrameUnsynchronised = 0x02;

std::optional<uint32_t> synchsafe(std::string_view four) {
  uint32_t value = 0;
  for (const char c : four) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte & 0x80) return std::nullopt;
    value = (value << 7) | byte;
  }
  return value;
}

uint32_t bigEndian(std::string_view four) {
  uint32_t value = 0;
  for (const char c : four) value = (value << 8) | static_cast<uint8_t>(c);
  return value;
}

void putSynchsafe(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(value & 0x7F);
    value >>= 7;
  }
}

// Version 2.3 applies unsynchronisation to the whole tag: every 0xFF 0x00 stands for 0xFF.
std::string resynchronised(std::string_view bytes) {
  std::string plain;
  plain.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    plain.push_back(bytes[i]);
    if (static_cast<uint8_t>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
  }
  return plain;
}

bool validFrameId(std::string_view id) {
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::string utf8(const TagLib::String& text) {
  return text.to8Bit(true);
}

// A value as TagLib holds it: UTF-8 when it is valid UTF-8, else ISO 8859-1.
TagLib::String tagString(const std::string& value) {
  return TagLib::String(value, isValidUtf8(value) ? TagLib::String::UTF8 : TagLib::String::Latin1);
}

// Version 2.4 says UTF-8; 2.3 knows no UTF-8, so text outside ISO 8859-1 goes as
// UTF-16 with a byte order mark.
TagLib::String::Type encodingFor(int version, const TagLib::String& text) {
  if (version >= 4) return TagLib::String::UTF8;
  return text.isLatin1() ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

// The frames TagLib renders get the tag's version, which sets how their size is written.
template <typename Frame>
class VersionedFrame : public Frame {
public:
  template <typename... Arguments>
  explicit VersionedFrame(int version, Arguments&&... arguments)
      : Frame(std::forward<Arguments>(arguments)...) {
    this->header()->setVersion(static_cast<unsigned>(version));
  }
};

std::string bytesOf(const TagLib::ByteVector& vector) {
  return std::string(vector.data(), vector.size());
}

std::string renderText(int version, const char* id, const std::string& value) {
  const TagLib::String text = tagString(value);
  VersionedFrame<TagLib::ID3v2::TextIdentificationFrame> frame(version, TagLib::ByteVector(id),
                                                               encodingFor(version, text));
  frame.setText(text);
  return bytesOf(frame.render());
}

// A comment in English without a description: the one players show.
std::string renderComment(int version, const std::string& value) {
  const TagLib::String text = tagString(value);
  VersionedFrame<TagLib::ID3v2::CommentsFrame> frame(version, encodingFor(version, text));
  frame.setLanguage("eng");
  frame.setText(text);
  return bytesOf(frame.render());
}

const char* yearFrame(int version) {
  return version >= 4 ? "TDRC" : "TYER";
}

// The frames a release sets, in the order a reader expects to find them.
enum Slot { kTitle, kArtist, kAlbum, kTrack, kYear, kComment, kSlots };

const std::string& valueIn(const Values& values, int slot) {
  switch (slot) {
    case kTitle: return values.title;
    case kArtist: return values.artist;
    case kAlbum: return values.album;
    case kTrack: return values.track;
    case kYear: return values.year;
    default: return values.comment;
  }
}

const char* textFrameId(int version, int slot) {
  switch (slot) {
    case kTitle: return "TIT2";
    case kArtist: return "TPE1";
    case kAlbum: return "TALB";
    case kTrack: return "TRCK";
    default: return yearFrame(version);
  }
}

// Each new frame as TagLib rendered it for the last value it was given. A run gives
// most frames (artist, album, year, comment) one value in every file, and its plan
// measures each new tag before the run writes it: rendering every value afresh, twice
// over, made a run that updates tags in place a fifth slower. One memo per thread,
// since the preview plans on a thread of its own.
class FrameMemo {
public:
  // `value` is not empty (an empty value has no frame), so an empty entry is one not
  // rendered yet.
  const std::string& frame(int version, int slot, const std::string& value) {
    Entry& entry = entries_[version >= 4 ? 1 : 0][static_cast<size_t>(slot)];
    if (entry.value != value) {
      entry.bytes = slot == kComment ? renderComment(version, value)
                                     : renderText(version, textFrameId(version, slot), value);
      entry.value = value;
    }
    return entry.bytes;
  }

private:
  struct Entry {
    std::string value, bytes;
  };
  std::array<std::array<Entry, kSlots>, 2> entries_;  // versions 2.3 and 2.4
};

FrameMemo& frameMemo() {
  thread_local FrameMemo memo;
  return memo;
}

// Calls `each(slot, value)` for every value that sets a frame, in the order of the
// slots: the values that are not empty, the track as `track` gives it.
template <typename Each>
void forEachValue(const Values& values, const std::string& track, Each each) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string& value = slot == kTrack ? track : valueIn(values, slot);
    if (!value.empty()) each(slot, value);
  }
}

std::string renderValues(int version, const Values& values, const std::string& track) {
  std::string frames;
  forEachValue(values, track, [&](int slot, const std::string& value) {
    frames += frameMemo().frame(version, slot, value);
  });
  return frames;
}

size_t renderedValuesLength(int version, const Values& values, const std::string& track) {
  size_t length = 0;
  forEachValue(values, track, [&](int slot, const std::string& value) {
    length += frameMemo().frame(version, slot, value).size();
  });
  return length;
}

std::string frameIds(int version, const Values& values, const std::string& track) {
  std::string ids;
  forEachValue(values, track, [&](int slot, const std::string&) {
    if (!ids.empty()) ids += ", ";
    ids += slot == kComment ? "COMM" : textFrameId(version, slot);
  });
  return ids;
}

// The total after the "/" of a TRCK frame's body ("3/12" gives "12"), when it is a number.
std::string trackTotalOf(std::string_view body) {
  if (body.empty()) return {};
  static constexpr TagLib::String::Type types[] = {TagLib::String::Latin1, TagLib::String::UTF16,
                                                   TagLib::String::UTF16BE, TagLib::String::UTF8};
  const auto encoding = static_cast<uint8_t>(body[0]);
  if (encoding >= std::size(types)) return {};
  body.remove_prefix(1);
  std::string text =
      TagLib::String(TagLib::ByteVector(body.data(), static_cast<unsigned>(body.size())),
                     types[encoding])
          .to8Bit(true);
  text.resize(std::min(text.size(), text.find('\0')));
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return {};
  std::string total = text.substr(slash + 1);
  const bool number =
      !total.empty() && total.size() <= 6 &&
      std::all_of(total.begin(), total.end(), [](char c) { return c >= '0' && c <= '9'; });
  return number ? total : std::string();
}

// A header for `frames` bytes of frames and padding.
std::string header(int version, uint8_t flags, size_t bodySize) {
  std::string bytes = "ID3";
  bytes += static_cast<char>(version);
  bytes += '\0';
  bytes += static_cast<char>(flags);
  bytes.append(4, '\0');
  putSynchsafe(bytes, 6, static_cast<uint32_t>(bodySize));
  return bytes;
}

// A comment without a description is the one players show, and the one a release sets;
// comments with a description ("iTunNORM" and the like) carry data of other programs.
bool plainComment(std::string_view body) {
  if (body.size() < 4) return false;
  const auto encoding = static_cast<uint8_t>(body[0]);
  std::string_view description = body.substr(4);
  if (encoding == 0 || encoding == 3) return !description.empty() && description[0] == '\0';
  if (encoding == 1 && description.size() >= 2 &&
      (description.substr(0, 2) == "\xFF\xFE" || description.substr(0, 2) == "\xFE\xFF"))
    description.remove_prefix(2);
  return description.size() >= 2 && description[0] == '\0' && description[1] == '\0';
}

// TagLib reads a tag that lies in memory when its header and frames are handed over
// directly, as its file reader would.
class MemoryTag : public TagLib::ID3v2::Tag {
public:
  MemoryTag(std::string_view head, std::string_view body) {
    header()->setData(TagLib::ByteVector(head.data(), static_cast<unsigned>(head.size())));
    parse(TagLib::ByteVector(body.data(), static_cast<unsigned>(body.size())));
  }
};

struct FrameSize {
  uint32_t length;  // of the body
  bool plain;       // read as a plain integer where version 2.4 says synchsafe
};

// Whether a frame ending at `end` ends where a frame may: at the next frame's id, at
// padding that runs to the end, or at the end itself.
bool endsOnBoundary(std::string_view frames, size_t end) {
  if (end >= frames.size()) return end == frames.size();
  if (frames[end] == '\0')
    return std::all_of(frames.begin() + static_cast<std::ptrdiff_t>(end), frames.end(),
                       [](char c) { return c == '\0'; });
  return end + kFrameHeaderSize <= frames.size() && validFrameId(frames.substr(end, 4));
}

// The size of the frame at `position`. Version 2.3 writes a plain integer, 2.4 a
// synchsafe one; some writers put a plain integer into 2.4 tags all the same, so where
// the synchsafe size does not end on a boundary but the plain one does, the plain one
// holds, as other readers take it. Below 128 both read alike.
std::optional<FrameSize> frameSize(int version, std::string_view frames, size_t position) {
  const std::string_view bytes = frames.substr(position + 4, 4);
  const uint32_t plain = bigEndian(bytes);
  if (version == 3) return FrameSize{plain, false};
  const std::optional<uint32_t> safe = synchsafe(bytes);
  if (safe && *safe == plain) return FrameSize{plain, false};
  const size_t start = position + kFrameHeaderSize;
  const auto fits = [&](uint32_t length) {
    return length <= frames.size() - start && endsOnBoundary(frames, start + length);
  };
  if (safe && fits(*safe)) return FrameSize{*safe, false};
  if (fits(plain)) return FrameSize{plain, true};
  // Neither ends on a boundary: the size the version says, and the caller finds what
  // is wrong with it.
  if (safe) return FrameSize{*safe, false};
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> tagLength(std::string_view head) {
  if (head.size() < kHeaderSize || head.substr(0, 3) != "ID3") return std::nullopt;
  // A damaged size still marks a tag; parse() says it cannot be read.
  const uint64_t body = synchsafe(head.substr(6, 4)).value_or(0);
  const bool footer =
      static_cast<uint8_t>(head[3]) >= 4 && (static_cast<uint8_t>(head[5]) & kFooter);
  return kHeaderSize + body + (footer ? kFooterSize : 0);
}

Tag Tag::parse(std::string_view bytes) {
  Tag tag;
  auto keep = [&tag](const char* why) {
    tag.keptBecause_ = why;
    tag.frames_.clear();
    return std::move(tag);
  };
  if (bytes.size() < kHeaderSize || bytes.substr(0, 3) != "ID3") return keep("no ID3v2 header");
  tag.version_ = static_cast<uint8_t>(bytes[3]);
  tag.flags_ = static_cast<uint8_t>(bytes[5]);
  if (tag.version_ == 2) return keep("an ID3v2.2 tag");
  if (tag.version_ != 3 && tag.version_ != 4)
    return keep("an ID3v2 version this program does not know");
  const std::optional<uint32_t> size = synchsafe(bytes.substr(6, 4));
  if (!size) return keep("a damaged tag size");
  const uint8_t known =
      kUnsynchronised | kExtendedHeader | kExperimental | (tag.version_ == 4 ? kFooter : 0);
  if (tag.flags_ & ~known) return keep("tag flags this program does not know");
  const size_t footer = tag.version_ == 4 && (tag.flags_ & kFooter) ? kFooterSize : 0;
  if (bytes.size() < kHeaderSize + *size + footer)
    return keep("a tag size past the end of the file");

  tag.body_ = bytes.substr(kHeaderSize, *size);
  if (tag.version_ == 3 && (tag.flags_ & kUnsynchronised)) {
    tag.resynced_ = std::make_unique<std::string>(resynchronised(tag.body_));
    tag.body_ = *tag.resynced_;
  }
  const std::string_view frames = tag.body_;
  size_t position = 0;
  if (tag.flags_ & kExtendedHeader) {
    if (frames.size() < 4) return keep("a damaged extended header");
    // Version 2.3 counts the size without its own four bytes, 2.4 with them.
    const std::optional<uint32_t> extended =
        tag.version_ == 3 ? std::optional<uint32_t>(bigEndian(frames.substr(0, 4)) + 4)
                          : synchsafe(frames.substr(0, 4));
    if (!extended || *extended < 6 || *extended > frames.size())
      return keep("a damaged extended header");
    position = *extended;
  }

  while (position + kFrameHeaderSize <= frames.size() && frames[position] != '\0') {
    const std::string_view id = frames.substr(position, 4);
    if (!validFrameId(id)) return keep("a damaged frame");
    const std::optional<FrameSize> size = frameSize(tag.version_, frames, position);
    if (!size) return keep("a damaged frame size");
    if (size->length > frames.size() - position - kFrameHeaderSize)
      return keep("a frame larger than the tag");
    const size_t length = kFrameHeaderSize + size->length;
    tag.frames_.push_back({std::string(id), position, length, size->plain});
    const bool plainText = frames[position + 9] == 0;  // not compressed, encrypted, ...
    if (id == "TRCK" && plainText)
      tag.trackTotal_ = trackTotalOf(frames.substr(position + kFrameHeaderSize, size->length));
    position += length;
  }
  return tag;
}

// A frame is replaced only by a value to put in its place; an empty value keeps it.
bool Tag::replaced(const Frame& frame, const Values& values) const {
  if (frame.id == "TIT2") return !values.title.empty();
  if (frame.id == "TPE1") return !values.artist.empty();
  if (frame.id == "TALB") return !values.album.empty();
  if (frame.id == "TRCK") return !values.track.empty();
  if (frame.id == yearFrame(version_)) return !values.year.empty();
  if (frame.id != "COMM" || values.comment.empty()) return false;
  // Flags in the second byte mean a body that is not plain text (compressed,
  // encrypted, unsynchronised...): such a comment is left as it is.
  const bool formatted = body_[frame.offset + 9] != 0;
  return !formatted && plainComment(body_.substr(frame.offset + kFrameHeaderSize,
                                                 frame.length - kFrameHeaderSize));
}

std::string Tag::trackText(const std::string& number) const {
  if (number.empty() || trackTotal_.empty()) return number;
  return number + "/" + trackTotal_;
}

size_t Tag::renderedLength(const Values& values, size_t space) const {
  size_t needed = kHeaderSize + renderedValuesLength(version_, values, trackText(values.track));
  for (const Frame& frame : frames_)
    if (!replaced(frame, values)) needed += frame.length;
  return needed <= space ? space : needed + kGrowPadding;
}

std::string Tag::render(const Values& values, size_t space) const {
  std::string tag;
  renderInto(values, space, tag);
  return tag;
}

void Tag::renderInto(const Values& values, size_t space, std::string& tag) const {
  const std::string frames = renderValues(version_, values, trackText(values.track));
  size_t needed = kHeaderSize + frames.size();
  for (const Frame& frame : frames_)
    if (!replaced(frame, values)) needed += frame.length;
  const size_t total = needed <= space ? space : needed + kGrowPadding;
  // The footer and the extended header go: a footer forbids padding, and the extended
  // header's checksum and padding size would no longer hold.
  const std::string head = header(version_, flags_ & kExperimental, total - kHeaderSize);
  tag.assign(head);
  tag.reserve(total);
  tag += frames;
  for (const Frame& frame : frames_) {
    if (replaced(frame, values)) continue;
    const size_t start = tag.size();
    tag.append(body_, frame.offset, frame.length);
    // A size some writer stored as a plain integer is written as version 2.4 says.
    if (frame.plainSize)
      putSynchsafe(tag, start + 4, static_cast<uint32_t>(frame.length - kFrameHeaderSize));
    // The tag loses its own unsynchronisation flag; in 2.4 each frame then carries it.
    if (version_ == 4 && (flags_ & kUnsynchronised)) tag[start + 9] |= kFrameUnsynchronised;
  }
  tag.resize(total, '\0');
}

std::string Tag::framesSet(const Values& values) const {
  return frameIds(version_, values, trackText(values.track));
}

// The frames with every size as version 2.4 says, so that TagLib reads each frame
// where this parse found it.
std::string Tag::normalisedBody() const {
  std::string body(body_);
  for (const Frame& frame : frames_)
    if (frame.plainSize)
      putSynchsafe(body, frame.offset + 4, static_cast<uint32_t>(frame.length - kFrameHeaderSize));
  return body;
}

Values Tag::values() const {
  Values values;
  if (version_ != 3 && version_ != 4) return values;
  const bool plainSizes = std::any_of(frames_.begin(), frames_.end(),
                                      [](const Frame& frame) { return frame.plainSize; });
  const std::string normalised = plainSizes ? normalisedBody() : std::string();
  const std::string_view body = plainSizes ? std::string_view(normalised) : body_;
  // The tag as TagLib reads it: unsynchronisation is already undone in body_.
  const std::string head = header(version_, flags_ & ~kUnsynchronised & ~kFooter, body.size());
  const MemoryTag tag(head, body);
  values.title = utf8(tag.title());
  values.artist = utf8(tag.artist());
  values.album = utf8(tag.album());
  values.comment = utf8(tag.comment());
  if (tag.year() != 0) values.year = std::to_string(tag.year());
  if (tag.track() != 0) values.track = std::to_string(tag.track());
  return values;
}

std::string freshTag(const Values& values) {
  const std::string frames = renderValues(kFreshVersion, values, values.track);
  std::string tag = header(kFreshVersion, 0, frames.size() + kGrowPadding);
  tag += frames;
  tag.resize(kHeaderSize + frames.size() + kGrowPadding, '\0');
  return tag;
}

std::string freshFramesSet(const Values& values) {
  return frameIds(kFreshVersion, values, values.track);
}

}  // namespace quaverly::id3v2
