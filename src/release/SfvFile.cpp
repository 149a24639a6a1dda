/*
 * Writes the SFV file of a release and checks one against the folder it lies in. Both ways go
 * through filesCrc32, which shares the files out among a few threads and keeps each CRC or error
 * in the slot of the file's index, so the results can be read in order afterwards. For a check,
 * sfvToCheck picks the SFV file, checkSfv compares the folder with what parseSfv found in it, and
 * sfvCheckText puts the outcome into words. Folder and name are joined as they are, so the folder
 * must end with its separator.
 */
#include "release/SfvFile.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <unordered_map>

#include "platform/File.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "release/SfvFormat.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

// Small enough that the CRC reads each block from the cache the read just filled.
constexpr size_t kBlockSize = 256 * 1024;
// An SFV file of a release lists a few hundred names; one this large is no SFV file.
constexpr int64_t kLargestSfv = 64 << 20;
constexpr size_t kNamesShown = 3;
// Files whose CRC is computed at once: enough to keep up with a read from the cache.
constexpr unsigned kMostThreads = 4;

// Refuses both kinds of slash, so an entry such as "sub/track.flac" or "../x" cannot lead out of
// the folder.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// The name needs something before the extension: ".sfv" alone is refused. Only A to Z are lowered,
// so the result does not hang on the locale.
bool endsWithSfv(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string extension = name.substr(name.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return extension == ".sfv";
}

// Five names a to e give "a, b, c and 2 more".
std::string nameList(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > kNamesShown)
    list += " and " + std::to_string(names.size() - kNamesShown) + " more";
  return list;
}

}  // namespace

// The CRC runs on from block to block, starting at 0, so a short read does no harm. An empty file
// gives 0 as well, so after a cancel the caller has to look at the flag and not at the value.
uint32_t fileCrc32(const std::string& path, const std::atomic<bool>* cancel) {
  platform::File file(path, platform::OpenMode::read);
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  uint32_t crc = 0;
  for (size_t got; (got = file.readSome(block.get(), kBlockSize)) > 0;) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return 0;
    crc = libdeflate_crc32(crc, block.get(), got);
  }
  file.close();
  return crc;
}

std::vector<FileCrc> filesCrc32(size_t count, const std::function<std::string(size_t)>& pathOf,
                                const std::atomic<bool>* cancel) {
  std::vector<FileCrc> crcs(count);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Each index is handed out once, so a slot of crcs has a single writer and needs no lock.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        crcs[i].crc = fileCrc32(pathOf(i), cancel);
      } catch (...) {
        // An exception that left a helper thread would end the program; kept in its slot, it
        // spoils only this file's result.
        crcs[i].failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may answer 0, which the clamp lifts to 1. The calling thread works too:
  // two files on eight cores give min(2, 4) = 2, so one helper is started. With no files there is
  // no helper, and work returns at once.
  const unsigned threads =
      std::min<size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
  std::vector<std::jthread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  return crcs;
}

std::vector<FileCrc> filesCrc32(const std::vector<std::string>& paths,
                                const std::atomic<bool>* cancel) {
  return filesCrc32(
      paths.size(), [&paths](size_t i) { return paths[i]; }, cancel);
}

void writeSfv(const std::string& folder, const std::string& sfvName,
              const std::vector<std::string_view>& names) {
  // Each path is made as its file is read: a release of many files holds no list of them.
  const std::vector<FileCrc> crcs =
      filesCrc32(names.size(), [&](size_t i) { return std::string(folder).append(names[i]); });
  TextFileWriter sfv(folder + sfvName);
  sfv.writeLine(sfvHeaderLine());
  for (size_t i = 0; i < names.size(); ++i) {
    // Errors surface in the order of the names, so the same file is reported whichever thread
    // failed first.
    if (crcs[i].failure) std::rethrow_exception(crcs[i].failure);
    sfv.writeLine(sfvLine(names[i], crcs[i].crc));
  }
  sfv.close();
}

std::string sfvToCheck(const std::string& folder, const std::string& preferred) {
  const platform::FolderScan scan(folder);
  std::string first;
  for (const platform::FolderEntry& entry : scan.entries()) {
    if (entry.kind != platform::EntryKind::file) continue;
    // The preferred name wins wherever the scan meets it, and it needs no ".sfv" ending, but its
    // case must match exactly.
    if (!preferred.empty() && entry.name == preferred) return preferred;
    // The order of the scan does not matter, as the smallest name is kept. Names compare by bytes:
    // "B.sfv" comes before "a.sfv".
    if (endsWithSfv(entry.name) && (first.empty() || entry.name < first)) first = entry.name;
  }
  return first;
}

// Each listed entry ends up as matching, missing or damaged, so the three add up to `listed`. A
// name listed twice is read and counted twice.
SfvCheck checkSfv(const std::string& folder, const std::string& sfvName,
                  const std::atomic<bool>* cancel) {
  SfvCheck check;
  check.sfvName = sfvName;
  const platform::FolderScan scan(folder);
  std::unordered_map<std::string, platform::EntryKind> kinds;
  for (platform::FolderEntry& entry : scan.entries())
    kinds.emplace(std::move(entry.name), entry.kind);
  const auto found = kinds.find(sfvName);
  if (found == kinds.end() || found->second != platform::EntryKind::file) {
    check.error = "it is not a file in the folder";
    return check;
  }
  std::string bytes;
  try {
    platform::File file(folder + sfvName, platform::OpenMode::read);
    // Tested before the resize, so that a huge file costs no memory. The handler below turns the
    // error into check.error.
    if (file.size() > kLargestSfv) throw IoError(kErrorInvalidData, "it is larger than 64 MB");
    bytes.resize(static_cast<size_t>(file.size()));
    file.readExact(bytes.data(), bytes.size());
  } catch (const IoError& error) {
    check.error = error.what();
    return check;
  }
  const SfvListing listing = parseSfv(bytes);
  check.unreadableLines = listing.unreadable;
  // Only regular files of the folder are read: nothing outside it, and no FIFO that
  // would never answer.
  std::vector<const SfvEntry*> present;
  // Runs parallel to `present`: paths[i], and later crcs[i], belong to the entry present[i]. The
  // pointers hold because listing.entries does not change any more.
  std::vector<std::string> paths;
  for (const SfvEntry& entry : listing.entries) {
    const auto kind = plainName(entry.name) ? kinds.find(entry.name) : kinds.end();
    if (kind == kinds.end() || kind->second != platform::EntryKind::file) continue;
    present.push_back(&entry);
    paths.push_back(folder + entry.name);
  }
  const std::vector<FileCrc> crcs = filesCrc32(paths, cancel);
  size_t next = 0;
  for (const SfvEntry& entry : listing.entries) {
    ++check.listed;
    // Entries are told apart by address, not by name. With a, b and c listed and b not there,
    // present is {a, c}: a takes crcs[0], b differs from present[1] and is missing, c takes
    // crcs[1]. The size is tested first, for missing entries after the last present one.
    if (next == present.size() || present[next] != &entry) {
      check.missing.push_back(entry.name);
      continue;
    }
    const FileCrc& crc = crcs[next++];
    // A file that could not be read counts as damaged, not as missing, and its error text is
    // dropped.
    if (!crc.failure && crc.crc == entry.crc) {
      ++check.matching;
    } else {
      check.damaged.push_back(entry.name);
    }
  }
  // When this is set the counts may mean nothing: a file whose reading was cut short gave the CRC
  // 0 and is usually among the damaged.
  check.cancelled = cancel && cancel->load(std::memory_order_relaxed);
  return check;
}

// With 12 files listed, one missing and one damaged, the text begins "SFV: 10 of 12 files match;
// missing: ". The singular follows the number listed, not the number matching.
std::string sfvCheckText(const SfvCheck& check) {
  if (check.sfvName.empty()) return {};
  if (!check.error.empty())
    return "SFV: " + check.sfvName + " cannot be read: " + check.error + ".";
  std::string text = "SFV: " + std::to_string(check.matching) + " of " +
                     std::to_string(check.listed) +
                     (check.listed == 1 ? " file matches" : " files match");
  if (!check.missing.empty()) text += "; missing: " + nameList(check.missing);
  if (!check.damaged.empty()) text += "; damaged: " + nameList(check.damaged);
  if (check.unreadableLines > 0)
    text += "; " + std::to_string(check.unreadableLines) +
            (check.unreadableLines == 1 ? " line" : " lines") + " not understood";
  return text;
}

}  // namespace quaverly
