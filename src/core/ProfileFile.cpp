#include "core/ProfileFile.h"

#include <cerrno>

#include "platform/IoError.h"
#include "core/ProfileFormat.h"
#include "platform/File.h"
#include "platform/Platform.h"

namespace quaverly {

namespace {

constexpr int kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER

// Only the settings are ever written through a profile file, so the message says so.
IoError writeFailure(const std::string& path, int code, const std::string& reason) {
  return IoError(code,
                 "Cannot write the settings file " + platform::NativePath(path) + ": " + reason);
}

// The current bytes of the file; empty when it does not exist yet. A file that exists
// but cannot be read is not overwritten, since its other lines would be lost.
std::string contentsBeforeWrite(const std::string& path) {
  std::string contents;
  if (platform::ReadWholeFile(path, contents)) return contents;
  const uint32_t attributes = platform::GetFileAttributesA(path);
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) return {};
  const int code = (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
  throw writeFailure(path, code, IoError::fromErrno(code).what());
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

void ProfileFile::writeString(const std::string& section, const std::string& key,
                              const std::string& value) {
  // A line break would end the value's line: the rest would be read as a line of its
  // own, perhaps as another key.
  if (value.find_first_of("\r\n") != std::string::npos)
    throw IoError(kInvalidParameter, "A setting cannot hold a line break");
  const std::string contents = contentsBeforeWrite(path_);
  const std::optional<std::string> changed = profile::withValue(contents, section, key, value);
  if (!changed) return;  // the key holds the value already: leave the file and its time alone
  try {
    platform::ReplaceFileAtomically(path_, *changed);
  } catch (const IoError& error) {
    throw writeFailure(path_, error.code(), error.what());
  }
}

void ProfileFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace quaverly
