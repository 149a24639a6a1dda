#pragma once
// The SFV file of a release, written and checked: the CRC-32 of every track.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly {

// Writes the SFV file `sfvName` into `folder` (with its trailing separator): the
// comment line, then one line per file of `names`, in their order, with its CRC-32.
// The file is put in place whole. Throws IoError, for the first file in `names` that
// cannot be read.
void writeSfv(const std::string& folder, const std::string& sfvName,
              const std::vector<std::string_view>& names);

// The CRC-32 of the whole file, read in large blocks. A file that is not a regular
// file is refused (ERROR_INVALID_DATA); `cancel` set ends the reading with 0. Throws
// IoError.
uint32_t fileCrc32(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// The CRC-32 of each file, several files at a time: one core computes the CRC more
// slowly than the system hands over cached bytes. A file that cannot be read keeps
// its error.
struct FileCrc {
  uint32_t crc = 0;
  std::exception_ptr failure;
};
std::vector<FileCrc> filesCrc32(const std::vector<std::string>& paths,
                                const std::atomic<bool>* cancel = nullptr);
// The same for `count` files, the path of each given by `pathOf`, called once a file
// from any of the threads.
std::vector<FileCrc> filesCrc32(size_t count, const std::function<std::string(size_t)>& pathOf,
                                const std::atomic<bool>* cancel = nullptr);

// What checking an SFV file against its folder found.
struct SfvCheck {
  std::string sfvName;  // the SFV file checked; empty when the folder holds none
  int listed = 0;       // the files it lists
  int matching = 0;     // those whose bytes give the listed CRC
  std::vector<std::string> missing, damaged;  // files not there, files that differ
  int unreadableLines = 0;
  std::string error;  // why the SFV file itself could not be read; empty when it could
  bool cancelled = false;
};

// The SFV file to check in `folder` (with its trailing separator): `preferred` when
// the folder holds it, else the first ".sfv" file by name; empty when there is none.
std::string sfvToCheck(const std::string& folder, const std::string& preferred);

// Checks every file that the SFV file lists: a name that is no plain name in the folder
// counts as missing, as nothing outside the folder is read. Never throws.
SfvCheck checkSfv(const std::string& folder, const std::string& sfvName,
                  const std::atomic<bool>* cancel = nullptr);

// "SFV: 12 of 12 files match", or which ones do not.
std::string sfvCheckText(const SfvCheck& check);

}  // namespace quaverly
