#include "release/RecordFormat.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace quaverly::record {

namespace {

// Integers are little-endian; a text is its length (4 bytes) and its bytes.
// The file: kMagic, version (4), head length (8), head, head checksum (8), entries.
// An entry: body length (4), body, body checksum (8); the body is kind (1), file (4),
// stage (1), old and new head fingerprints, new fingerprint, new inode, new size (8
// each), recipe, playlist.
constexpr size_t kFileStart = kMagic.size() + 4 + 8;
constexpr size_t kChecksumSize = 8;
// A planned file without its texts: row, flags, ID3v2 path, size, device, inode, time,
// fingerprint.
constexpr size_t kFileFixedSize = 4 + 1 + 1 + 5 * 8;
constexpr size_t kEntryBodyMin = 1 + 4 + 1 + 5 * 8 + 4 + 4;
// The texts of a planned file (see forEachText).
constexpr int kFileTexts = 15;
// The fewest bytes a file of the head takes: its fixed part and its texts, all empty.
constexpr size_t kFileMin = kFileFixedSize + kFileTexts * 4;

// Builds the bytes by appending; only u64At goes back, to fill in a length that was not known when
// its place was written.
class Writer {
public:
  void u8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void u32(uint32_t value) { little(value, 4); }
  void u64(uint64_t value) { little(value, 8); }
  void text(std::string_view value) {
    u32(static_cast<uint32_t>(value.size()));
    bytes_.append(value);
  }
  // Writes `value` over the 8 bytes at `at`, written before.
  void u64At(size_t at, uint64_t value) {
    // Lowest byte first, as in little(): 0x1234 becomes 34 12 and six zero bytes. The 8 bytes must
    // exist already, since nothing is appended here.
    for (size_t i = 0; i < 8; ++i) bytes_[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  std::string& bytes() { return bytes_; }

private:
  void little(uint64_t value, size_t count) {
    char little[8];
    for (size_t i = 0; i < count; ++i) little[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    bytes_.append(little, count);
  }
  std::string bytes_;
};

// Reads what a Writer wrote; any read past the end makes it fail for good.
class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool failed() const { return failed_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  uint8_t u8() { return static_cast<uint8_t>(little(1)); }
  uint32_t u32() { return static_cast<uint32_t>(little(4)); }
  uint64_t u64() { return little(8); }
  bool flag() { return u8() != 0; }
  std::string text() {
    const uint32_t length = u32();
    if (failed_ || length > bytes_.size() - at_) return fail(), std::string();
    std::string value(bytes_.substr(at_, length));
    at_ += length;
    return value;
  }
  void skipText() {
    const uint32_t length = u32();
    if (failed_ || length > bytes_.size() - at_) return fail();
    at_ += length;
  }
  // What was read makes no sense: the reading fails as if cut short.
  void fail() {
    failed_ = true;
    at_ = bytes_.size();
  }

private:
  uint64_t little(size_t count) {
    if (failed_ || count > bytes_.size() - at_) return fail(), 0;
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
      value |= uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += count;
    return value;
  }

  std::string_view bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// Checks no bounds: decode makes sure that at + count lies within the bytes before it calls this.
uint64_t readLittle(std::string_view bytes, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i)
    value |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

ReplacedFile readReplaced(Reader& in, bool keep = true) {
  ReplacedFile file;
  if (!keep) {
    in.skipText();
    (void)in.flag();
    in.skipText();
    return file;
  }
  file.name = in.text();
  file.existed = in.flag();
  file.oldBytes = in.text();
  return file;
}

// The texts of a planned file in the order the record keeps them: its names, its ID3v1
// block as planning read it (empty without one), the tag text the run writes and the
// values of its ID3v2 tag.
template <class Each>
void forEachText(const PlannedFile& file, Each&& each) {
  const id3v2::Values values = file.id3v2Values();
  for (const std::string_view value :
       {std::string_view(file.oldName), std::string_view(file.newName),
        std::string_view(file.viaName()), file.oldId3v1(), std::string_view(file.title),
        std::string_view(file.artist), std::string_view(file.album), std::string_view(file.year),
        std::string_view(file.comment), std::string_view(values.title),
        std::string_view(values.artist), std::string_view(values.album),
        std::string_view(values.track), std::string_view(values.year),
        std::string_view(values.comment)})
    each(value);
}

void writeFile(Writer& out, const PlannedFile& file) {
  out.u32(static_cast<uint32_t>(file.row));
  out.u8(static_cast<uint8_t>(file.renames | file.writesTag << 1 | file.present << 2 |
                              file.hasId3v1 << 3 | file.addsTags << 4 | file.hardLinked << 5));
  out.u8(static_cast<uint8_t>(file.id3v2));
  for (const uint64_t number :
       {file.size, file.device, file.inode, static_cast<uint64_t>(file.modified), file.fingerprint})
    out.u64(number);
  forEachText(file, [&out](std::string_view value) { out.text(value); });
}

// Reads past what writeFile wrote, keeping only whether the run changes the file.
bool skipFile(Reader& in) {
  (void)in.u32();
  const uint8_t flags = in.u8();
  (void)in.u8();
  for (int number = 0; number < 5; ++number) (void)in.u64();
  for (int text = 0; text < kFileTexts; ++text) in.skipText();
  const bool renames = flags & 1, writesTag = flags & 2, present = flags & 4;
  return present && (renames || writesTag);
}

PlannedFile readFile(Reader& in) {
  PlannedFile file;
  file.row = static_cast<int32_t>(in.u32());
  const uint8_t flags = in.u8();
  file.renames = flags & 1;
  file.writesTag = flags & 2;
  file.present = flags & 4;
  file.hasId3v1 = flags & 8;
  file.addsTags = flags & 16;
  file.hardLinked = flags & 32;
  const uint8_t path = in.u8();
  file.id3v2 = path <= static_cast<uint8_t>(id3v2::Route::kept) ? static_cast<id3v2::Route>(path)
                                                                : id3v2::Route::kept;
  file.size = in.u64();
  file.device = in.u64();
  file.inode = in.u64();
  file.modified = static_cast<int64_t>(in.u64());
  file.fingerprint = in.u64();
  file.oldName = in.text();
  file.newName = in.text();
  file.setViaName(in.text());
  // A file with an ID3v1 tag has its whole block there, any other file none.
  const std::string block = in.text();
  if (block.size() != (file.hasId3v1 ? file.id3v1Block.size() : 0))
    in.fail();
  else
    std::copy(block.begin(), block.end(), file.id3v1Block.begin());
  for (std::string* text : {&file.title, &file.artist, &file.album, &file.year, &file.comment})
    *text = in.text();
  id3v2::Values values;
  for (std::string* text :
       {&values.title, &values.artist, &values.album, &values.track, &values.year, &values.comment})
    *text = in.text();
  file.setId3v2Values(std::move(values));
  return file;
}

}  // namespace

uint64_t checksum(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

uint64_t nameHash(std::string_view path) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : path) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // give another hash for the same path.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void writeHead(const Head& head, const std::vector<PlannedFile>& files, std::string_view nfoText,
               const std::function<void(std::string_view)>& put) {
  // The files are encoded and handed on a part at a time, so that a long plan is never
  // held twice; their length goes first, so it is measured first.
  // Parts this short are put together in memory the program has at hand already.
  constexpr size_t kPart = size_t{64} << 10;
  const auto textLength = [](std::string_view value) { return uint64_t{4} + value.size(); };
  const auto replacedLength = [&textLength](const ReplacedFile& file) {
    return textLength(file.name) + 1 + textLength(file.oldBytes);
  };
  uint64_t length = textLength(head.folder) + 8 + 8 + replacedLength(head.nfo) +
                    replacedLength(head.playlist) + textLength(nfoText) + 4 +
                    replacedLength(head.sfv);
  for (const PlannedFile& file : files) {
    length += kFileFixedSize;
    forEachText(file, [&length](std::string_view value) { length += 4 + value.size(); });
  }
  Writer start;
  start.bytes() = kMagic;
  start.u32(kVersion);
  start.u64(length);
  put(start.bytes());

  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  Writer part;
  const auto hand = [&] {
    XXH3_64bits_update(&state, part.bytes().data(), part.bytes().size());
    put(part.bytes());
    part.bytes().clear();
  };
  // A long text (the NFO text, or a text file the run replaces) goes on as it stands,
  // not copied into a part.
  const auto text = [&](std::string_view value) {
    if (value.size() < kPart) return part.text(value);
    part.u32(static_cast<uint32_t>(value.size()));
    hand();
    XXH3_64bits_update(&state, value.data(), value.size());
    put(value);
  };
  const auto replaced = [&](const ReplacedFile& file) {
    text(file.name);
    part.u8(file.existed);
    text(file.oldBytes);
  };
  part.text(head.folder);
  part.u64(head.folderDevice);
  part.u64(static_cast<uint64_t>(head.started));
  replaced(head.nfo);
  replaced(head.playlist);
  text(nfoText);
  part.u32(static_cast<uint32_t>(files.size()));
  for (const PlannedFile& file : files) {
    writeFile(part, file);
    if (part.bytes().size() >= kPart) hand();
  }
  // The SFV file the run replaces comes after the files.
  replaced(head.sfv);
  hand();
  Writer end;
  end.u64(XXH3_64bits_digest(&state));
  put(end.bytes());
}

std::string encodeHead(const Head& head, const std::vector<PlannedFile>& files) {
  std::string bytes;
  writeHead(head, files, head.nfoText, [&bytes](std::string_view part) { bytes.append(part); });
  return bytes;
}

namespace {

// The body of an entry before its texts.
void writeEntryStart(Writer& body, const Entry& entry) {
  body.u8(static_cast<uint8_t>(entry.kind));
  body.u32(static_cast<uint32_t>(entry.file));
  body.u8(entry.stage);
  for (const uint64_t number :
       {entry.oldHeadFingerprint, entry.newHeadFingerprint, entry.newFingerprint, entry.newInode,
        static_cast<uint64_t>(entry.newSize)})
    body.u64(number);
}

}  // namespace

void appendEntry(std::string& out, const Entry& entry) {
  // The body goes straight after its length, which is filled in once it is known.
  Writer writer;
  std::string& bytes = writer.bytes();
  bytes.swap(out);
  const size_t start = bytes.size();
  writer.u32(0);
  writeEntryStart(writer, entry);
  writer.text(entry.recipe);
  writer.text(entry.playlist);
  const size_t bodyLength = bytes.size() - start - 4;
  for (size_t i = 0; i < 4; ++i)
    bytes[start + i] = static_cast<char>((bodyLength >> (8 * i)) & 0xFF);
  writer.u64(checksum(std::string_view(bytes).substr(start + 4, bodyLength)));
  bytes.swap(out);
}

void writeEntry(const Entry& entry, const std::function<void(std::string_view)>& put) {
  Writer start;
  writeEntryStart(start, entry);
  start.text(entry.recipe);
  start.u32(static_cast<uint32_t>(entry.playlist.size()));
  const size_t bodyLength = start.bytes().size() + entry.playlist.size();
  Writer length;
  length.u32(static_cast<uint32_t>(bodyLength));
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, start.bytes().data(), start.bytes().size());
  XXH3_64bits_update(&state, entry.playlist.data(), entry.playlist.size());
  Writer end;
  end.u64(XXH3_64bits_digest(&state));
  put(length.bytes());
  put(start.bytes());
  put(entry.playlist);
  put(end.bytes());
}

std::string encodeEntry(const Entry& entry) {
  std::string out;
  appendEntry(out, entry);
  return out;
}

std::optional<Decoded> decode(std::string_view bytes, std::string& problem,
                              const std::function<void()>& nowAndThen, HeadFiles files) {
  if (bytes.size() < kFileStart || bytes.substr(0, kMagic.size()) != kMagic) {
    problem = "it is not a release record";
    return std::nullopt;
  }
  const uint64_t version = readLittle(bytes, kMagic.size(), 4);
  if (version != kVersion && version != kVersionWithoutSfv) {
    problem = "it was written by another version of the program";
    return std::nullopt;
  }
  const uint64_t headLength = readLittle(bytes, kMagic.size() + 4, 8);
  if (headLength > bytes.size() - kFileStart ||
      bytes.size() - kFileStart - headLength < kChecksumSize) {
    problem = "it is cut short";
    return std::nullopt;
  }
  const std::string_view headBytes = bytes.substr(kFileStart, headLength);
  if (readLittle(bytes, kFileStart + headLength, kChecksumSize) != checksum(headBytes)) {
    problem = "its contents are damaged";
    return std::nullopt;
  }

  Decoded decoded;
  Reader in(headBytes);
  Head& head = decoded.head;
  head.folder = in.text();
  head.folderDevice = in.u64();
  head.started = static_cast<int64_t>(in.u64());
  const bool keep = files == HeadFiles::read;
  head.nfo = readReplaced(in, keep);
  head.playlist = readReplaced(in, keep);
  if (keep)
    head.nfoText = in.text();
  else
    in.skipText();
  const uint32_t count = in.u32();
  constexpr uint32_t kFilesBetweenCalls = 4096;
  // Room for every file at once (a long record would otherwise hold the files twice
  // while they are moved to more room), but no more than the head's bytes can hold.
  if (files == HeadFiles::read) head.files.reserve(std::min<size_t>(count, headLength / kFileMin));
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    if (files == HeadFiles::read) {
      const PlannedFile& file = head.files.emplace_back(readFile(in));
      decoded.changedFiles += file.present && (file.renames || file.writesTag);
    } else {
      decoded.changedFiles += skipFile(in);
    }
    if (nowAndThen && (i + 1) % kFilesBetweenCalls == 0) nowAndThen();
  }
  decoded.fileCount = count;
  if (version != kVersionWithoutSfv) head.sfv = readReplaced(in, keep);
  if (in.failed() || !in.atEnd()) {
    problem = "its contents are damaged";
    return std::nullopt;
  }

  size_t at = kFileStart + headLength + kChecksumSize;
  while (at < bytes.size()) {
    const size_t left = bytes.size() - at;
    const uint64_t bodyLength = left >= 4 ? readLittle(bytes, at, 4) : 0;
    if (left < 4 || bodyLength + 4 + kChecksumSize > left) break;  // the cut last entry
    const std::string_view body = bytes.substr(at + 4, bodyLength);
    if (readLittle(bytes, at + 4 + bodyLength, kChecksumSize) != checksum(body) ||
        bodyLength < kEntryBodyMin) {
      decoded.damage = "an entry in it is damaged";
      break;
    }
    Reader entryIn(body);
    Entry entry;
    entry.kind = static_cast<EntryKind>(entryIn.u8());
    entry.file = static_cast<int32_t>(entryIn.u32());
    entry.stage = entryIn.u8();
    entry.oldHeadFingerprint = entryIn.u64();
    entry.newHeadFingerprint = entryIn.u64();
    entry.newFingerprint = entryIn.u64();
    entry.newInode = entryIn.u64();
    entry.newSize = static_cast<int64_t>(entryIn.u64());
    entry.recipe = entryIn.text();
    entry.playlist = entryIn.text();
    const bool fileEntry = entry.kind == EntryKind::tagged || entry.kind == EntryKind::renamed;
    const bool known = fileEntry || entry.kind == EntryKind::playlist ||
                       entry.kind == EntryKind::finished || entry.kind == EntryKind::sfv;
    if (entryIn.failed() || !entryIn.atEnd() || !known ||
        (fileEntry && (entry.file < 0 || static_cast<size_t>(entry.file) >= decoded.fileCount))) {
      decoded.damage = "an entry in it is damaged";
      break;
    }
    if (keep || entry.kind == EntryKind::finished) decoded.entries.push_back(std::move(entry));
    at += 4 + bodyLength + kChecksumSize;
  }
  decoded.length = at;
  return decoded;
}

}  // namespace quaverly::record
