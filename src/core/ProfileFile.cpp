#include "core/ProfileFile.h"

#include "core/ProfileFormat.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/Platform.h"

namespace quaverly {

namespace {

std::string readAll(platform::File& file) {
  std::string contents;
  if (file.size() > 0) contents.reserve(static_cast<size_t>(file.size()));
  char block[65536];
  for (size_t got; (got = file.readSome(block, sizeof block)) > 0;) contents.append(block, got);
  return contents;
}

std::string lowered(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Only the settings are ever written through a profile file, so the message says so.
IoError writeFailure(const std::string& path, int code, const std::string& reason) {
  return IoError(code,
                 "Cannot write the settings file " + platform::NativePath(path) + ": " + reason);
}

// The current bytes of the file; empty when it does not exist yet. A file that exists
// but cannot be read is not overwritten, since its other lines would be lost.
std::string contentsBeforeWrite(const std::string& path) {
  std::optional<platform::File> file = platform::File::openExisting(path, platform::OpenMode::read);
  if (!file) {
    const uint32_t attributes = platform::GetFileAttributesA(path);
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return {};
    const IoError notAFile = IoError::ofKind(ErrorKind::notAFile);
    throw writeFailure(path, notAFile.code(), notAFile.what());
  }
  return readAll(*file);
}

}  // namespace

ProfileFile::ProfileFile(const std::string& path) : path_(path) {}

void ProfileFile::open(const std::string& path) {
  path_ = path;
}

const std::string& ProfileFile::path() const {
  return path_;
}

std::string ProfileFile::readString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  std::string contents;
  if (!platform::ReadWholeFile(path_, contents)) return defaultValue;
  return profile::findValue(contents, section, key).value_or(defaultValue);
}

int ProfileFile::readInteger(const std::string& section, const std::string& key,
                             int defaultValue) const {
  return profile::parseInteger(readString(section, key, "")).value_or(defaultValue);
}

bool ProfileFile::readBool(const std::string& section, const std::string& key,
                           bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

ProfileSection ProfileFile::readSection(const std::string& section) const {
  ProfileSection read;
  try {
    std::optional<platform::File> file =
        platform::File::openExisting(path_, platform::OpenMode::read);
    if (!file) return read;
    read.bytes_ = readAll(*file);
  } catch (const IoError& error) {
    throw IoError(error.code(), "Cannot read the settings file " + platform::NativePath(path_) +
                                    ": " + error.what());
  }
  for (const profile::Line& line : profile::keysOfSection(read.bytes_, section))
    read.keys_.try_emplace(lowered(line.name), line);  // the first line of a key counts
  return read;
}

std::string ProfileSection::readString(const std::string& key,
                                       const std::string& defaultValue) const {
  const auto found = keys_.find(lowered(key));
  return found == keys_.end() ? defaultValue : profile::readValue(bytes_, found->second);
}

int ProfileSection::readInteger(const std::string& key, int defaultValue) const {
  return profile::parseInteger(readString(key, "")).value_or(defaultValue);
}

bool ProfileSection::readBool(const std::string& key, bool defaultValue) const {
  return readInteger(key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::writeString(const std::string& section, const std::string& key,
                              const std::string& value) {
  // A line break would end the value's line: the rest would be read as a line of its
  // own, perhaps as another key.
  if (value.find_first_of("\r\n") != std::string::npos)
    throw IoError(kErrorInvalidParameter, "A setting cannot hold a line break");
  // A settings file kept elsewhere behind a link (as dotfile managers do) stays there.
  const std::string target = platform::LinkTarget(path_);
  const std::string contents = contentsBeforeWrite(target);
  const std::optional<std::string> changed = profile::withValue(contents, section, key, value);
  if (!changed) return;  // the key holds the value already: leave the file and its time alone
  try {
    platform::ReplaceFileAtomically(target, *changed);
  } catch (const IoError& error) {
    throw writeFailure(path_, error.code(), error.what());
  }
}

void ProfileFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace quaverly
