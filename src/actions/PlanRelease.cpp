#include "actions/PlanRelease.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "actions/RenderNfo.h"
#include "core/Latin1Text.h"
#include "core/TextUtil.h"
#include "core/Utf8Text.h"
#include "id3/AudioFacts.h"
#include "id3/Id3v1Block.h"
#include "naming/FileNaming.h"
#include "platform/File.h"
#include "platform/FileNames.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/ContentFingerprint.h"
#include "release/NameSlots.h"
#include "release/TemplateSettings.h"
#include "release/TemplateText.h"

namespace quaverly {

namespace {

using Kind = NamingFinding::Kind;
using platform::EntryKind;

constexpr size_t longestFileName = 255;
// The look at a file reads the ID3v2 header at its start and, when the tag is to be
// written, the whole tag it announces: a file without one costs a read of 10 bytes.
uint64_t wholeTagLength(std::string_view firstBytes) {
  return id3v2::tagLength(firstBytes).value_or(0);
}
// With the audio facts, the look reads on into the audio as far as its first frames, so
// that reading them costs no read of its own.
constexpr size_t kAudioStartBytes = 4096;
uint64_t wholeTagAndAudioStart(std::string_view firstBytes) {
  return id3v2::tagLength(firstBytes).value_or(0) + kAudioStartBytes;
}

// How the finding of a refused rename ends; the preview line gives the reason alone.
constexpr std::string_view kKeepsNameTagged = "; this file keeps its old name and is still tagged.",
                           kKeepsName = "; this file keeps its old name.";

std::string_view withoutOutcome(std::string_view message) {
  for (const std::string_view outcome : {kKeepsNameTagged, kKeepsName})
    if (message.ends_with(outcome)) return message.substr(0, message.size() - outcome.size());
  return message;
}

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// Why `name` cannot be a new name in the folder, or the empty text when it can: it
// must stay a plain name inside the folder, and one that Windows can hold. The text
// is only built for a name that fails, since nearly every name passes.
std::string invalidNameReason(const std::string& name) {
  if (name.empty()) return "The new name is empty";
  const auto fault = [&name](const std::string& what) {
    return "The new name " + quoted(withControlsShown(name)) + " " + what;
  };
  if (name.size() > longestFileName) return fault("is longer than 255 bytes");
  if (name == "." || name == "..") return fault("names a folder, not a file");
  for (const char c : name) {
    switch (c) {
      case '/':
      case '\\': return fault("holds a folder separator");
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return fault(std::string("holds the character ") + c + ", which Windows does not allow");
      default: break;
    }
  }
  if (holdsControlCharacter(name)) return fault("holds a control character");
  if (name.back() == '.') return fault("ends with a dot, which Windows does not allow");
  if (name.back() == ' ') return fault("ends with a blank, which Windows does not allow");
  return {};
}

// The values the run writes into the file's tag, each cut to its field in Latin-1
// characters, one byte each in the tag.
void planTagText(const ReleaseProject& project, const TrackRow& row, PlannedFile& file) {
  Latin1Fit title = fitLatin1(row.title, id3v1::kTitle.width);
  Latin1Fit artist = fitLatin1(row.artist, id3v1::kArtist.width);
  Latin1Fit album = fitLatin1(row.remix, id3v1::kAlbum.width);
  Latin1Fit year = fitLatin1(project.id3Year, id3v1::kYearWidth);
  Latin1Fit comment = fitLatin1(project.id3Comment, id3v1::kComment.width);
  file.cuts = {artist.cut, title.cut, album.cut, comment.cut, year.cut};
  file.textChanged = {artist.changed, title.changed, album.changed, comment.changed, year.changed};
  file.title = std::move(title.text);
  file.artist = std::move(artist.text);
  file.album = std::move(album.text);
  file.year = std::move(year.text);
  file.comment = std::move(comment.text);
}

// "the artist, the title and the remix"
std::string valueList(const TagCuts& values, bool withYear) {
  std::vector<const char*> named;
  if (values.artist) named.push_back("the artist");
  if (values.title) named.push_back("the title");
  if (values.album) named.push_back("the remix");
  if (values.comment) named.push_back("the comment");
  if (withYear && values.year) named.push_back("the year");
  std::string list;
  for (size_t i = 0; i < named.size(); ++i) {
    if (i > 0) list += i + 1 == named.size() ? " and " : ", ";
    list += named[i];
  }
  return list;
}

std::string tagCutMessage(const TagCuts& cuts) {
  const std::string cut = valueList(cuts, false);
  std::string message = "The tag would cut " + cut;
  if (!cut.empty()) message += " to 30 characters";
  if (!cut.empty() && cuts.year) message += " and ";
  if (cuts.year) message += "the year to 4 characters";
  return message + ".";
}

std::string tagTextChangedMessage(const TagCuts& changed) {
  return "The ID3v1 tag cannot hold every character of " + valueList(changed, true) +
         "; those are written without their accents or as \"?\".";
}

const char* kindWord(EntryKind kind) {
  switch (kind) {
    case EntryKind::folder: return "a folder";
    case EntryKind::link: return "a symbolic link";
    case EntryKind::other: return "a FIFO or device";
    case EntryKind::file: break;
  }
  return "a file";
}

// The temporary names of cycles that a folder or a run holds.
using CycleNames =
    std::unordered_set<std::string_view, platform::FileNameHash, platform::FileNameEqual>;

class Planner {
public:
  // About a millisecond of planning on a warm disk.
  static constexpr int kRowsBetweenProgress = 128;

  Planner(const ReleaseProject& project, bool forRun, bool readAudio)
      : project_(project),
        scanned_(
            std::make_shared<platform::FolderScan>(AddTrailingBackslash(project.sourceFolder))),
        scan_(*scanned_),
        forRun_(forRun),
        // A run needs the audio only for an NFO that states it (see planNfo).
        readAudio_(readAudio && !forRun) {
    plan_.folder = AddTrailingBackslash(project.sourceFolder);
    if (forRun_) openFilesLeft_ = platform::OpenFilesAvailable();
  }

  ReleasePlan run() {
    if (scan_.exists()) {
      {
        const std::vector<platform::FolderEntry> listing = scan_.entries();
        between();
        if (forRun_)
          for (const platform::FolderEntry& entry : listing)
            if (platform::IsTemporaryName(entry.name)) plan_.leftovers.push_back(entry.name);
        // Each listed name belongs to the first row that names it as its old name, and
        // each row adds its new name at most.
        const TrackTable& tracks = project_.tracks;
        names_ = NameSlots(
            listing, tracks.count(),
            [&tracks](int row) -> const std::string& { return tracks.cell(0, row); },
            static_cast<size_t>(tracks.count()));
      }
      between();
      plan_.folderAccess = scanned_;
    } else {
      release(Kind::folderMissing, true,
              "The folder " + project_.sourceFolder + " does not exist or cannot be read.");
    }
    if (project_.tracks.count() == 0)
      release(Kind::folderEmpty, false, "The track table is empty; no file is tagged or renamed.");
    if (project_.writeNfo) planNfo();
    if (project_.createPlaylist)
      plan_.playlistName = plainOutputName(project_.playlistName, "playlist");
    if (project_.createSfv) plan_.sfvName = plainOutputName(project_.sfvName, "SFV file");
    checkOutputs();
    planFiles();
    // What the table of names still tells: which temporary names of cycles are taken.
    const std::vector<std::string> cycleNames = names_.namesStartingWith(kCycleNamePrefix);
    names_ = {};
    renderNfo();
    between();
    if (!plan_.stopped) {
      giveUpRenamesOntoNamesThatStay();
      orderSteps({cycleNames.begin(), cycleNames.end()});
    }
    between();
    checkFolderWritable();
    std::stable_sort(plan_.findings.begin(), plan_.findings.end(),
                     [](const NamingFinding& a, const NamingFinding& b) {
                       return a.row != b.row ? a.row < b.row : a.kind < b.kind;
                     });
    return std::move(plan_);
  }

private:
  // Between the steps over the whole folder of a long table, the window is let handle
  // its events too.
  void between() {
    constexpr int kLongTable = 4096;
    const int count = project_.tracks.count();
    if (count >= kLongTable && !plan_.stopped && project_.onProgress &&
        !project_.onProgress(0, count))
      plan_.stopped = true;
  }

  void release(Kind kind, bool blocks, std::string message) {
    plan_.findings.push_back({0, kind, blocks, std::move(message)});
  }
  void finding(int row, Kind kind, bool blocks, std::string message) {
    plan_.findings.push_back({row, kind, blocks, std::move(message)});
  }

  // The template must give a plain output name, sane widths and a marker line; the
  // renderer refuses the same things, but only after the run has begun.
  void planNfo() {
    const std::string& name = project_.templateName;
    const std::string path = templatePathOf(name);
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
      release(Kind::templateInvalid, true,
              "The template " + name + " cannot be read; pick another one on page 1.");
      return;
    }
    const TemplateSettings settings = readTemplateSettings(bytes);
    if (forRun_ && namesAudioFacts(bytes)) readAudio_ = true;
    int code = 0;
    if (std::string fault = templateSettingsFault(settings, name, code); !fault.empty()) {
      release(Kind::templateInvalid, true, fault + ".");
      return;
    }
    TemplateText text = TemplateText::fromBytes(std::move(bytes));
    bool marker = false;
    while (!marker && !text.atEnd()) marker = isTemplateMarker(text.readLine());
    if (!marker) {
      release(Kind::templateInvalid, true, "No %NFOSTART% line in template " + name + ".");
      return;
    }
    plan_.nfoName = settings.output;
  }

  // The NFO text of a run, once every file is looked at: the template may name what
  // the plan read of their audio.
  void renderNfo() {
    if (!forRun_ || plan_.nfoName.empty()) return;
    try {
      plan_.nfoText = renderText(project_, plan_, &plan_.nfoLines);
    } catch (const IoError& error) {
      release(Kind::templateInvalid, true,
              "The template " + project_.templateName + " cannot be used: " + error.what() + ".");
    }
  }

  // The name of the playlist or the SFV file, or nothing when it is no plain name in
  // the folder (a finding says so).
  std::string plainOutputName(const std::string& name, const char* what) {
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of("\\/") == std::string::npos &&
                       !holdsControlCharacter(name);
    if (plain) return name;
    release(Kind::nameInvalid, true,
            std::string("The ") + what + " name " + quoted(withControlsShown(name)) +
                " is not a file name in the folder.");
    return {};
  }

  // Renames and the NFO file and playlist change the folder itself: in a folder that
  // may not be written the run would stop at its first rename, after the first tag.
  void checkFolderWritable() {
    if (!scan_.exists() || scan_.writable()) return;
    if (plan_.renamedCount == 0 && plan_.nfoName.empty() && plan_.playlistName.empty() &&
        plan_.sfvName.empty())
      return;
    release(Kind::notWritable, true,
            "The folder " + project_.sourceFolder +
                " is read-only; no file can be renamed and no NFO file or playlist written.");
  }

  // The NFO file, the playlist and the SFV file replace only regular files that are no
  // track, and each is a file of its own.
  void checkOutputs() {
    const auto check = [this](const std::string& name, const char* what, Kind kind) {
      if (name.empty()) return;
      const Slot* found = names_.find(name);
      if (found && found->kind != EntryKind::file)
        release(kind, true,
                std::string(what) + " " + name + " exists as " + kindWord(found->kind) +
                    ", which Make Release does not write through or over.");
    };
    check(plan_.nfoName, "The NFO file", Kind::outputTaken);
    check(plan_.playlistName, "The playlist", Kind::outputTaken);
    check(plan_.sfvName, "The SFV file", Kind::sfvTaken);
    if (!plan_.nfoName.empty() && platform::SameFileName(plan_.nfoName, plan_.playlistName))
      release(Kind::outputTaken, true,
              "The NFO file and the playlist would both be " + plan_.nfoName + ".");
    const auto sameAsSfv = [this](const std::string& name, const char* what) {
      if (!name.empty() && name == plan_.sfvName)
        release(Kind::sfvTaken, true,
                std::string("The SFV file and ") + what + " would both be " + name + ".");
    };
    sameAsSfv(plan_.nfoName, "the NFO file");
    sameAsSfv(plan_.playlistName, "the playlist");
  }

  void checkOutputAgainstTrack(const PlannedFile& file) {
    const auto check = [&](const std::string& output, const char* what, Kind kind) {
      if (output.empty()) return;
      const char* which = platform::SameFileName(output, file.oldName)   ? "is"
                          : platform::SameFileName(output, file.newName) ? "would become"
                                                                         : nullptr;
      if (!which) return;
      finding(file.row, kind, true,
              std::string(what) + " " + output + " would be written over the track that " + which +
                  " " + output + ".");
    };
    check(plan_.nfoName, "The NFO file", Kind::outputTaken);
    check(plan_.playlistName, "The playlist", Kind::outputTaken);
    check(plan_.sfvName, "The SFV file", Kind::sfvTaken);
  }

  void planFiles() {
    const TrackTable& tracks = project_.tracks;
    const int count = tracks.count();
    plan_.files.resize(static_cast<size_t>(count));
    if (plan_.stopped) return;
    for (int r = 1; r <= count; ++r) {
      if (r % kRowsBetweenProgress == 0 && project_.onProgress && !project_.onProgress(0, count)) {
        plan_.stopped = true;
        return;
      }
      const size_t before = plan_.findings.size();
      planFile(r, tracks.rowAt(r), plan_.files[static_cast<size_t>(r - 1)]);
      // Findings of one row go by kind, as those of the whole plan.
      std::stable_sort(
          plan_.findings.begin() + static_cast<std::ptrdiff_t>(before), plan_.findings.end(),
          [](const NamingFinding& a, const NamingFinding& b) { return a.kind < b.kind; });
    }
  }

  void planFile(int r, const TrackRow& row, PlannedFile& file) {
    file.row = r;
    // Each name in a string of its own size: a plan holds a hundred thousand of them.
    file.oldName = std::string(row.oldName);
    file.newName = newName(project_.naming, row);
    file.newName.shrink_to_fit();
    planTagText(project_, row, file);
    checkOutputAgainstTrack(file);
    if (!scan_.exists()) return;  // the folder's own finding says it all

    // A backslash is a separator to every path of this program, so "a\b.mp3" would
    // name b.mp3 in the folder a.
    if (row.oldName.find('\\') != std::string::npos) {
      finding(r, Kind::nameInvalid, true,
              "The file name " + row.oldName +
                  " holds a backslash, which this program reads as a folder separator; "
                  "rename the file first.");
      return;
    }
    head_ = {};
    if (!lookAtFile(r, file)) return;
    planRename(r, file);
    planId3v2(r, row, file);
    planTag(r, file);
  }

  // Whether the file can be part of the run; a finding says why not.
  bool lookAtFile(int r, PlannedFile& file) {
    // The name must still belong to the entry that the listing found, not have been
    // renamed away (or into) by an earlier row.
    oldSlot_ = names_.find(file.oldName);
    if (file.oldName.empty() || !oldSlot_ || oldSlot_->owner != r) {
      finding(r, Kind::oldNameMissing, false,
              file.oldName.empty() ? "The Old File cell is empty; no file can be tagged or renamed."
                                   : "There is no file " + file.oldName +
                                         " in the folder; it can be neither tagged nor renamed.");
      return false;
    }
    EntryKind kind = oldSlot_->kind;
    audio_ = {};
    const size_t headBytes = readAudio_ ? kAudioStartBytes : id3v2::kHeaderSize;
    const platform::WhileOpen& audioLook = readAudio_ ? audioLook_ : noLook_;
    if (kind == EntryKind::file && project_.writeId3) {
      // The plan opens a file it will write for writing, so that whatever refuses a
      // write blocks now, and keeps it open for the run while it may.
      const bool keep = forRun_ && openFilesLeft_ > 0;
      scan_.inspect(file.oldName, id3v1::kBlockSize, headBytes, facts_,
                    !project_.writeId3v2 ? nullptr
                    : readAudio_         ? wholeTagAndAudioStart
                                         : wholeTagLength,
                    true, keep, audioLook);
      const platform::FileFacts& facts = facts_;
      if (facts.openError != 0 && facts.kind != EntryKind::link) {
        finding(r, Kind::notWritable, true,
                file.oldName + " cannot be opened: " + errorText(facts.openError) +
                    "; check its permissions or turn off Write ID3 tags.");
        return false;
      }
      kind = facts.kind;
      if (kind == EntryKind::file) {
        file.size = static_cast<uint64_t>(facts.size);
        noteIdentity(file, facts.identity);
        if (facts.file) {
          file.opened = facts.file;
          --openFilesLeft_;
        }
        if (!facts.writable) {
          finding(r, Kind::notWritable, true,
                  file.oldName + " is read-only; make it writable or turn off Write ID3 tags.");
          return false;
        }
        if (facts.size < static_cast<int64_t>(id3v1::kBlockSize)) {
          finding(r, Kind::tooShortForTag, true,
                  file.oldName +
                      " is shorter than 128 bytes, too short to hold a tag; "
                      "move it out of the folder or turn off Write ID3 tags.");
          return false;
        }
        file.hasId3v1 = facts.tail.compare(0, 3, id3v1::kMarkerText) == 0;
        if (file.hasId3v1)
          std::copy_n(facts.tail.begin(), id3v1::kBlockSize, file.id3v1Block.begin());
        head_ = facts.head;
      }
    }
    if (kind == EntryKind::file && !project_.writeId3) {
      // With no tag to write, the audio is the only reason to open the file; one that
      // cannot be read is still renamed.
      if (readAudio_)
        scan_.inspect(file.oldName, id3v1::kBlockSize, headBytes, facts_, nullptr, false, false,
                      audioLook);
      platform::FileIdentity identity;
      if (readAudio_ && facts_.openError == 0 && facts_.kind == EntryKind::file) {
        identity = facts_.identity;
      } else if (const int failure = scan_.identityOf(file.oldName, identity)) {
        finding(r, Kind::oldNameMissing, false,
                file.oldName + " cannot be looked at: " + errorText(failure) +
                    "; it is left as it is.");
        return false;
      }
      file.size = identity.size;
      noteIdentity(file, identity);
    }
    if (kind != EntryKind::file) {
      // Writing a tag through a link could change a file outside the folder; with no
      // tag to write, such an entry is simply left alone.
      if (project_.writeId3) {
        finding(r, Kind::notAFile, true,
                file.oldName + " is " + kindWord(kind) +
                    ", not a file; move it out of the folder or turn off Write ID3 tags.");
      } else {
        finding(r, Kind::notAFile, false,
                file.oldName + " is " + kindWord(kind) + ", not a file; it is left as it is.");
      }
      return false;
    }
    file.present = true;
    if (readAudio_) takeAudioFacts(r, file);
    return true;
  }

  void takeAudioFacts(int r, PlannedFile& file) {
    if (!audio_.problem.empty() || audio_.durationMs <= 0) {
      finding(r, Kind::audioUnknown, false,
              "The play time of " + file.oldName + " is unknown: " +
                  (audio_.problem.empty() ? std::string("it cannot be read") : audio_.problem) +
                  ".");
    }
    file.durationMs = audio_.durationMs;
    file.bitrateKbps = audio_.bitrateKbps;
    file.variableBitrate = audio_.variableBitrate;
    file.sampleRate = audio_.sampleRate;
    file.channels = static_cast<std::uint8_t>(audio_.channels);
    file.encoder = audio_.encoder;
  }

  void noteIdentity(PlannedFile& file, const platform::FileIdentity& identity) {
    file.device = identity.device;
    file.inode = identity.inode;
    file.modified = identity.modified;
    file.changed = scan_.changeTimeTells(identity) ? identity.changed : 0;
    file.hardLinked = identity.links > 1;
  }

  // Names compare as the file system compares them: byte for byte on Linux ("A.mp3" and
  // "a.mp3" are two names there), without regard to case on Windows, where a new name
  // that differs from the old one only in case is the file's own name. A new name that a
  // file of the run holds now is free once that file has its own new name: the run's
  // order sees to it.
  void planRename(int r, PlannedFile& file) {
    std::string refusal = invalidNameReason(file.newName);
    if (refusal.empty() && file.newName != file.oldName) {
      Slot& slot = names_.add(file.newName);
      if (slot.claim == 0 && !(slot.listed && slot.owner == 0)) {
        slot.claim = r;
        file.renames = true;
        ++plan_.renamedCount;
        if (slot.listed) waitsFor_.push_back({r, slot.owner});
        return;
      }
      refusal = slot.claim > 0 ? "Row " + std::to_string(slot.claim) + " is renamed to " +
                                     file.newName + " first"
                               : "Another file already has the name " + file.newName;
      pendingKind_ = Kind::nameTaken;
    } else if (refusal.empty()) {
      return;  // it already has its new name
    } else {
      pendingKind_ = Kind::nameInvalid;
    }
    pendingRefusal_ = std::move(refusal);
  }

  static std::string keepsItsNameOutcome(const PlannedFile& file) {
    return std::string(file.writesTag ? kKeepsNameTagged : kKeepsName);
  }

  // A new name that a file of the run holds is free only when that file is renamed
  // itself; a file that keeps its name after all keeps the next one waiting, and so on.
  void giveUpRenamesOntoNamesThatStay() {
    std::unordered_map<int, int> waiting;  // the row of a name's holder -> the row that wants it
    std::vector<int> refused;
    const auto renames = [this](int row) {
      return plan_.files[static_cast<size_t>(row - 1)].renames;
    };
    for (const auto& [row, holder] : waitsFor_) {
      waiting[holder] = row;
      if (!renames(holder)) refused.push_back(row);
    }
    while (!refused.empty()) {
      const int row = refused.back();
      refused.pop_back();
      PlannedFile& file = plan_.files[static_cast<size_t>(row - 1)];
      if (!file.renames) continue;
      file.renames = false;
      --plan_.renamedCount;
      finding(row, Kind::nameTaken, false,
              "Another file already has the name " + file.newName + keepsItsNameOutcome(file));
      if (const auto next = waiting.find(row); next != waiting.end())
        refused.push_back(next->second);
    }
  }

  // The files that keep their names in table order, then the renames in an order where
  // each lands on a free name; a cycle goes through a temporary name in the folder, one
  // that is not among `cycleNames`, the folder's and the run's names of that kind.
  void orderSteps(const CycleNames& cycleNames) {
    std::vector<RenameStep> renames;
    {
      std::vector<RenameMove> moves;
      moves.reserve(static_cast<size_t>(plan_.renamedCount));
      for (size_t i = 0; i < plan_.files.size(); ++i) {
        const PlannedFile& file = plan_.files[i];
        if (file.renames) moves.push_back({static_cast<int32_t>(i), file.oldName, file.newName});
      }
      renames = orderRenames(moves);
    }
    const auto keepsItsName = [](const PlannedFile& file) {
      return !file.renames && file.writesTag;
    };
    plan_.order.reserve(
        static_cast<size_t>(std::count_if(plan_.files.begin(), plan_.files.end(), keepsItsName)) +
        renames.size());
    for (size_t i = 0; i < plan_.files.size(); ++i)
      if (keepsItsName(plan_.files[i]))
        plan_.order.push_back({static_cast<int32_t>(i), RenameStep::Stage::direct});
    for (const RenameStep& step : renames) {
      plan_.order.push_back(step);
      if (step.stage != RenameStep::Stage::toTemporary) continue;
      PlannedFile& file = plan_.files[static_cast<size_t>(step.file)];
      file.setViaName(cycleNameOf(file.row, cycleNames));
    }
  }

  // What the run does with the ID3v2 tag at the head, and with a file that has no tag.
  void planId3v2(int r, const TrackRow& row, PlannedFile& file) {
    if (!project_.writeId3) return;
    id3v2::Values values{row.title,  row.artist,       row.remix,
                         row.number, project_.id3Year, project_.id3Comment};
    planId3v2Route(r, values, file);
    file.setId3v2Values(std::move(values));
  }

  void planId3v2Route(int r, const id3v2::Values& values, PlannedFile& file) {
    const bool hasId3v2 = id3v2::tagLength(head_).has_value();
    if (!hasId3v2 && !file.hasId3v1) {
      if (!project_.tagUntagged) return;
      file.addsTags = true;
      file.id3v2 = project_.writeId3v2 ? id3v2::Route::copy : id3v2::Route::none;
      if (project_.writeId3v2) file.id3v2Frames = id3v2::freshFramesSet(values);
      return;
    }
    if (!hasId3v2) return;
    const char* rest =
        file.hasId3v1 ? "; only its ID3v1 tag is written." : "; nothing is written into it.";
    if (!project_.writeId3v2) {
      file.id3v2 = id3v2::Route::kept;
      finding(r, Kind::id3v2Kept, false,
              file.oldName + " keeps its old ID3v2 tag, since ID3v2 updates are off" + rest);
      return;
    }
    // Rewriting a tag whose size runs into the ID3v1 block would write padding over
    // that block, and a copy would cut it away with the music.
    const uint64_t tagEnd = *id3v2::tagLength(head_);
    if (file.hasId3v1 && tagEnd > file.size - id3v1::kBlockSize) {
      file.id3v2 = id3v2::Route::kept;
      finding(
          r, Kind::id3v2Kept, false,
          file.oldName + " keeps its old ID3v2 tag (its size reaches into the ID3v1 tag)" + rest);
      return;
    }
    std::optional<id3v2::Update> update =
        id3v2::planUpdate(head_, static_cast<int64_t>(file.size), values, false);
    // The look read the whole tag, unless the file was cut short under it meanwhile.
    if (!update) {
      try {
        update = id3v2::planUpdate(plan_.folder + file.oldName, values, false);
      } catch (const IoError& error) {
        update = id3v2::Update{id3v2::Route::kept, error.what(), {}, {}, {}};
      }
    }
    file.id3v2 = update ? update->route : id3v2::Route::kept;
    if (update) file.id3v2Frames = std::move(update->framesSet);
    if (file.id3v2 == id3v2::Route::kept)
      finding(r, Kind::id3v2Kept, false,
              file.oldName + " keeps its old ID3v2 tag (" +
                  (update ? update->keptBecause : std::string("the file is gone")) + ")" + rest);
  }

  void planTag(int r, PlannedFile& file) {
    const bool id3v2Written =
        file.id3v2 == id3v2::Route::inPlace || file.id3v2 == id3v2::Route::copy;
    file.writesTag = project_.writeId3 && (file.hasId3v1 || file.addsTags || id3v2Written);
    if (file.writesTag) ++plan_.taggedCount;
    if (!pendingRefusal_.empty()) {
      finding(r, pendingKind_, false, pendingRefusal_ + keepsItsNameOutcome(file));
      pendingRefusal_.clear();
    }
    if (!file.writesTag && file.opened) {
      file.opened.reset();
      ++openFilesLeft_;
    }
    if (file.writesTag && file.hardLinked)
      finding(r, Kind::hardLinked, false,
              file.oldName +
                  " has other names (hard links); it gets its new tag through a copy, "
                  "so they keep their bytes.");
    if (file.present && project_.writeId3) {
      const std::string_view tail = facts_.tail.empty() ? std::string_view() : facts_.tail;
      file.fingerprint =
          contentFingerprint(file.coversHead() ? headTag() : std::string_view(), tail);
    }
    if (project_.writeId3 && !file.hasId3v1 && !file.addsTags && !id3v2::tagLength(head_))
      finding(r, Kind::noTag, false,
              file.oldName + (file.renames ? " has no ID3 tag; it is renamed but not tagged."
                                           : " has no ID3 tag; nothing is written into it."));
    // Only the ID3v1 tag cuts: the ID3v2 tag takes every value whole.
    const bool writesId3v1 = file.hasId3v1 || file.addsTags;
    if (!writesId3v1) file.cuts = file.textChanged = {};
    if (writesId3v1 && file.cuts.any())
      finding(r, Kind::tagValueCut, false, tagCutMessage(file.cuts));
    if (writesId3v1 && file.textChanged.any())
      finding(r, Kind::tagTextChanged, false, tagTextChangedMessage(file.textChanged));
  }

  // The whole ID3v2 tag at the head of the current row's file, as the look read it.
  std::string_view headTag() const {
    const std::optional<uint64_t> length = id3v2::tagLength(head_);
    if (!length) return {};
    return head_.substr(0, static_cast<size_t>(std::min<uint64_t>(*length, head_.size())));
  }

  const ReleaseProject& project_;
  std::shared_ptr<platform::FolderScan> scanned_;
  platform::FolderScan& scan_;
  bool forRun_;
  size_t openFilesLeft_ = 0;
  std::vector<std::pair<int, int>> waitsFor_;  // a row, and the row that holds its new name
  ReleasePlan plan_;
  // Every name of the folder and of the run: what the listing found under it, the row
  // whose old name it is, and the row that the run renames to it. New names are those
  // of the plan's files, which stay in place once planFiles() has made room for them.
  using Slot = NameSlots::Slot;
  NameSlots names_;
  Slot* oldSlot_ = nullptr;    // the current row's old name
  platform::FileFacts facts_;  // the last look at a file, its room kept for the next
  bool readAudio_;
  AudioFacts audio_;  // what the last look read of the audio
  const platform::WhileOpen noLook_;
  const platform::WhileOpen audioLook_ = [this](const platform::ReadAt& readAt,
                                                const platform::FileFacts& facts) {
    audio_ = readAudioFacts(readAt, facts);
  };
  std::string_view head_;  // the first bytes of the current row's file
  std::string pendingRefusal_;
  Kind pendingKind_ = Kind::nameTaken;
};

}  // namespace

ReleasePlan planRelease(const ReleaseProject& project, bool forRun) {
  return Planner(project, forRun, true).run();
}

ReleasePlan planReleaseWithoutAudio(const ReleaseProject& project) {
  return Planner(project, false, false).run();
}

ReleasePlan previewRelease(ReleaseProject& project) {
  ReleasePlan plan = planRelease(project);
  std::vector<std::string>& lines = project.previewLines;
  lines.clear();
  lines.reserve(plan.files.size());
  static constexpr std::string_view arrow = " -> ", kept = " keeps its old name: ";
  const std::vector<NamingFinding>& findings = plan.findings;
  size_t next = 0;  // findings come by row, as the files do
  for (const PlannedFile& file : plan.files) {
    while (next < findings.size() && findings[next].row < file.row) ++next;
    std::string& line = lines.emplace_back();
    // A file that will not get its new name shows why, not an arrow to that name.
    if (file.present && !file.renames && file.newName != file.oldName && next < findings.size() &&
        findings[next].row == file.row) {
      line.append(file.oldName).append(kept).append(withoutOutcome(findings[next].message));
      continue;
    }
    line.reserve(file.oldName.size() + arrow.size() + file.newName.size());
    line.append(file.oldName).append(arrow).append(file.newName);
  }
  return plan;
}

void preview(ReleaseProject& project) {
  previewRelease(project);
}

std::vector<NamingFinding> checkNames(const ReleaseProject& project) {
  return planRelease(project).findings;
}

}  // namespace quaverly
