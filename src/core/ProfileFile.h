#pragma once
#include <string>
#include <unordered_map>

#include "core/ProfileFormat.h"

namespace quaverly {

// One section of a profile file as it was at one read: its keys are looked up in the
// same bytes, read and parsed once, however many are asked for.
class ProfileSection {
public:
  std::string readString(const std::string& key, const std::string& defaultValue) const;
  int readInteger(const std::string& key, int defaultValue) const;
  bool readBool(const std::string& key, bool defaultValue) const;

private:
  friend class ProfileFile;
  std::string bytes_;
  std::unordered_map<std::string, profile::Line> keys_;  // by name in small letters
};

// An INI-style profile file read and written key by key, by the rules of the Windows
// private-profile service. It caches nothing: every read goes to the file and every
// write replaces the file before it returns.
class ProfileFile {
public:
  ProfileFile() = default;
  explicit ProfileFile(const std::string& path);  // same as open(path)
  void open(const std::string& path);
  const std::string& path() const;
  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // The section as the file holds it now (empty when the file is missing). A settings
  // file that is not a regular file (a folder, a FIFO, a device) is never read: IoError
  // names it.
  ProfileSection readSection(const std::string& section) const;
  // Replaces the file atomically; a file that is a symbolic link is written through to
  // its target, the new file made beside the target, so the link stays. Throws IoError.
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeBool(const std::string& section, const std::string& key, bool value);

private:
  std::string path_;
};

}  // namespace quaverly
