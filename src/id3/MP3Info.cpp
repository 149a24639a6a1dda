#include "id3/MP3Info.h"

#include "id3/Id3v1Block.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/Platform.h"

namespace quaverly {

namespace {

constexpr const char* kMissingFile = "File doesn`t exist !";
constexpr const char* kWrongFormat = "Wrong file format !";
constexpr const char* kNotValid = "File doesn`t exist or is not valid !";

// Numbers above the table's last entry mean nothing to this program; they are read as
// "Other", which is also the number a new component starts with.
constexpr uint8_t kFallbackGenre = 12;

// The file is opened for writing even to read it, so a file that could not be saved
// fails already at its reading. Nothing when there is no such file (an empty name or a
// folder counts as none).
std::optional<platform::File> openForTag(const std::string& path) {
  return platform::File::openExisting(path, platform::OpenMode::readWrite);
}

// The transfer covers the last bytes only, whatever the file's size; a file shorter
// than the block fails at its negative position.
int64_t blockPosition(const platform::File& file) {
  return file.size() - static_cast<int64_t>(id3v1::kBlockSize);
}

}  // namespace

// Five names a line, each line starting at the number in its comment.
// clang-format off
const std::array<const char*, 115> GenreNames = {
    /*   0 */ "Blues", "Classic Rock", "Country", "Dance", "Disco",
    /*   5 */ "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    /*  10 */ "New Age", "Oldies", "Other", "Pop", "R&B",
    /*  15 */ "Rap", "Reggae", "Rock", "Techno", "Industrial",
    /*  20 */ "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
    /*  25 */ "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
    /*  30 */ "Fusion", "Trance", "Classical", "Instrumental", "Acid",
    /*  35 */ "House", "Game", "Sound Clip", "Gospel", "Noise",
    /*  40 */ "AlternRock", "Bass", "Soul", "Punk", "Space",
    /*  45 */ "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    /*  50 */ "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance",
    /*  55 */ "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    /*  60 */ "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    /*  65 */ "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes",
    /*  70 */ "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
    /*  75 */ "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    /*  80 */ "Folk", "Folk/Rock", "National Folk", "Swing", "Bebob",
    /*  85 */ "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    /*  90 */ "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    /*  95 */ "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    /* 100 */ "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    /* 105 */ "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
    /* 110 */ "Slow Jam", "Club", "Tango", "Samba", "Folklore"
};
// clang-format on

TMP3Info::TMP3Info() = default;

const std::string& TMP3Info::Filename() const {
  return filename_;
}
const std::string& TMP3Info::Artist() const {
  return artist_;
}
const std::string& TMP3Info::Title() const {
  return title_;
}
const std::string& TMP3Info::Album() const {
  return album_;
}
const std::string& TMP3Info::Year() const {
  return year_;
}
const std::string& TMP3Info::Comment() const {
  return comment_;
}
const std::string& TMP3Info::Genre() const {
  return genre_;
}
uint8_t TMP3Info::GenreID() const {
  return genreId_;
}
bool TMP3Info::Valid() const {
  return valid_;
}
const std::string& TMP3Info::Error() const {
  return error_;
}

// Every assignment reads, also of the same name, so a file changed on disk since the
// last reading is seen afresh.
void TMP3Info::setFilename(const std::string& filename) {
  filename_ = filename;
  readTag();
}

void TMP3Info::setArtist(const std::string& value) {
  artist_ = value.substr(0, id3v1::kTextWidth);
  changed();
}

void TMP3Info::setTitle(const std::string& value) {
  title_ = value.substr(0, id3v1::kTextWidth);
  changed();
}

void TMP3Info::setAlbum(const std::string& value) {
  album_ = value.substr(0, id3v1::kTextWidth);
  changed();
}

void TMP3Info::setYear(const std::string& value) {
  year_ = value.substr(0, id3v1::kYearWidth);
  changed();
}

void TMP3Info::setComment(const std::string& value) {
  comment_ = value.substr(0, id3v1::kTextWidth);
  changed();
}

// Any number is stored and saved as given; only reading falls back to "Other".
void TMP3Info::setGenreID(uint8_t value) {
  genreId_ = value;
  changed();
}

void TMP3Info::setOnChangeFile(Notify callback) {
  onChangeFile_ = std::move(callback);
}
void TMP3Info::setOnChange(Notify callback) {
  onChange_ = std::move(callback);
}
void TMP3Info::setOnError(Notify callback) {
  onError_ = std::move(callback);
}

void TMP3Info::readTag() {
  // Until this reading succeeds the values held belong to another file; a Save after
  // a file-system failure here must not write them into this one.
  valid_ = false;
  held_.file.reset();
  std::optional<platform::File> file = openForTag(filename_);
  if (!file) return fail(kMissingFile);
  id3v1::Block block;
  file->readExactAt(blockPosition(*file), block.data(), block.size());

  id3v1::Fields fields = id3v1::parse(block);
  tagMarker_ = std::move(fields.marker);
  if (tagMarker_ != id3v1::kMarkerText) {
    file->close();
    return fail(kWrongFormat);
  }

  title_ = std::move(fields.title);
  artist_ = std::move(fields.artist);
  album_ = std::move(fields.album);
  year_ = std::move(fields.year);
  comment_ = std::move(fields.comment);
  genreId_ = fields.genre < GenreNames.size() ? fields.genre : kFallbackGenre;
  genre_ = GenreNames[genreId_];
  valid_ = true;
  readBlock_ = block;
  held_.file = std::move(file);
  if (onChangeFile_) onChangeFile_(*this);
}

void TMP3Info::Save() {
  if (!valid_) return fail(kNotValid);
  if (tagMarker_ != id3v1::kMarkerText) return fail(kWrongFormat);
  // The file read is written, also when it was renamed since; one removed since is
  // looked for by its name again, as if nothing had been kept open.
  std::optional<platform::File> file = std::move(held_.file);
  held_.file.reset();
  if (file && !file->refresh()) file.reset();
  if (file && !file->writable()) throw IoError::ofKind(ErrorKind::accessDenied);
  if (!file) file = openForTag(filename_);
  if (!file) return fail(kNotValid);

  const id3v1::Block block = BlockToSave();
  file->writeAllAt(blockPosition(*file), block.data(), block.size());
  file->close();
}

id3v1::Block TMP3Info::BlockToSave() const {
  return id3v1::build({tagMarker_, title_, artist_, album_, year_, comment_, genreId_});
}

void TMP3Info::fail(const char* message) {
  valid_ = false;
  error_ = message;
  if (onError_) onError_(*this);
}

void TMP3Info::changed() {
  if (onChange_) onChange_(*this);
}

}  // namespace quaverly
