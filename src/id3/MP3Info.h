#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/File.h"

namespace quaverly {

// The ID3v1 tag component: reads and rewrites the 128-byte block at the end of one
// MP3 file at a time. It never appends a tag and never changes a file's length.
class TMP3Info {
public:
  TMP3Info();  // GenreID 12, everything else empty
  using Notify = std::function<void(TMP3Info& sender)>;
  const std::string& Filename() const;
  void setFilename(const std::string&);  // reads; may throw IoError
  const std::string& Artist() const;
  void setArtist(const std::string&);
  const std::string& Title() const;
  void setTitle(const std::string&);
  const std::string& Album() const;
  void setAlbum(const std::string&);
  const std::string& Year() const;
  void setYear(const std::string&);
  const std::string& Comment() const;
  void setComment(const std::string&);
  const std::string& Genre() const;
  uint8_t GenreID() const;
  void setGenreID(uint8_t);
  bool Valid() const;
  const std::string& Error() const;
  void setOnChangeFile(Notify);
  void setOnChange(Notify);
  void setOnError(Notify);
  void Save();  // throws IoError on a file-system failure
  // The 128 bytes of the last good reading, and those Save would write now: what the
  // record of a run keeps to undo it.
  const std::array<char, 128>& ReadBlock() const { return readBlock_; }
  std::array<char, 128> BlockToSave() const;

private:
  // The file of the last good reading, kept open so that Save writes through it. A
  // copy of the component starts without it and saves by the name alone.
  struct HeldFile {
    std::optional<platform::File> file;
    HeldFile() = default;
    HeldFile(const HeldFile&) {}
    HeldFile& operator=(const HeldFile&) {
      file.reset();
      return *this;
    }
  };

  void readTag();
  void fail(const char* message);
  void changed();

  std::string filename_, tagMarker_, artist_, title_, album_, comment_, year_, genre_, error_;
  uint8_t genreId_ = 12;
  bool valid_ = false;
  std::array<char, 128> readBlock_{};
  HeldFile held_;
  Notify onChangeFile_, onChange_, onError_;
};

extern const std::array<const char*, 115> GenreNames;

}  // namespace quaverly
