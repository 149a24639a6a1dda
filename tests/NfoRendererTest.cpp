#include "release/NfoRenderer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/PlanRelease.h"
#include "actions/RenderNfo.h"
#include "core/Utf8Text.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "support/FakeDesktop.h"
#include "support/MpegFrames.h"
#include "support/Portable.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

// Ends each line with CR LF, the last one too, so an empty string in the list becomes a bare
// "\r\n" and an empty list gives empty text.
std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void setRows(TrackTable& tracks, const std::vector<TrackRow>& rows) {
  tracks = TrackTable();
  for (const TrackRow& row : rows) tracks.append(row);
}

// The program directory and the source folder are temporary folders; the template
// lives beside the "program".
class NfoRendererTest : public ::testing::Test, protected test::FakeDesktop {
protected:
  void SetUp() override {
    project.sourceFolder = music.path();
    project.templateName = "t.qvt";
    // Copies the text at the moment of each change, since statusText only holds the latest one.
    // The callback captures the fixture, so the list grows over several renderings until a test
    // clears it.
    project.onStatusChanged = [this] { statuses.push_back(project.statusText); };
  }

  // The default name matches the templateName from SetUp; a test that passes another name has to
  // set project.templateName too before that template is used.
  void writeTemplate(const std::string& bytes, const std::string& name = "t.qvt") {
    program.write(name, bytes);
  }

  // Runs a rendering that has to fail and hands back its error by value, so the caller can check
  // code and message. Only IoError is caught; any other exception leaves the helper and fails the
  // test.
  IoError renderFailure() {
    try {
      render(project);
    } catch (const IoError& error) {
      return error;
    }
    ADD_FAILURE() << "render did not fail";
    // Reached only when nothing was thrown. The failure is already recorded; the dummy error just
    // lets the caller's checks go on.
    return IoError(0, "");
  }

  // The template, details and rows of the worked example; returns the template's bytes.
  std::string useWorkedExample() {
    // The widths make each body line fill the 40 columns between the borders. The supplier line
    // has 11 columns of label, 11 of value, 9 of label, 8 of value and one blank; a track line has
    // one blank, a two-digit number, ". ", 34 columns of name and one blank. A changed width needs
    // the blanks around its placeholder changed too.
    const std::string templateBytes = crlfLines({
        "; sample template",
        "[config]",
        "output=release.nfo",
        "relname=30",
        "SUPPLIER=11",
        "GENRE=8",
        "trackname=34",
        "relnotes=38",
        "%NFOSTART%",
        ".----------------------------------------.",
        "| %RELNAME%         |",
        "| Supplier: %SUPPLIER%  Genre: %GENRE% |",
        "|----------------------------------------|",
        "| %TRACK%. %TRACKNAME% |",
        "|----------------------------------------|",
        "| %RELNOTES% |",
        "'----------------------------------------'",
    });
    writeTemplate(templateBytes);
    project.nfo.releaseName = "Some Artist - Some Title";
    project.nfo.supplier = "A Friend";
    project.nfo.genre = "Dance";
    project.nfo.releaseNotes = {"Enjoy this release!", "", "Thanks to all."};
    // The second row is too long on purpose: "Other Artist - Another Song (Club Mix)" has 38
    // characters for a field of 34. The numbers 01 and 10 put a zero on either side of the digit.
    setRows(project.tracks, {{"a.mp3", "01", "Some Artist", "Song", ""},
                             {"b.mp3", "02", "Other Artist", "Another Song", "Club Mix"},
                             {"c.mp3", "10", "Some Artist", "Last Song", ""}});
    return templateBytes;
  }

  // Every detail as long as the NFO Extensions dialog lets it be typed.
  void fillDetailsToTheTypingLimits() {
    project.nfo.releaseName = std::string(35, 'N') + std::string(35, 'n');
    project.nfo.supplier = "Supplier-14-ch";
    project.nfo.ripper = "Ripper-14-chr.";
    project.nfo.packager = "Packager-14-c.";
    project.nfo.genre = "Genre-11-ch";
    project.nfo.releaseDate = "o2-NOV-1998";
    project.nfo.format = "Format-11-c";
  }

  TempDir music;
  ReleaseProject project;
  std::vector<std::string> statuses;
};

TEST_F(NfoRendererTest, WorkedExampleComesOutByteForByte) {
  const std::string templateBytes = useWorkedExample();

  render(project);

  // The release name is centred, leaning one column to the right: 24 characters in 30 leave 6
  // blanks, and half of them plus one, 4, go in front, so 2 follow. The other values start at the
  // left and are padded or cut at the right, which drops "Mix)" from the second track.
  EXPECT_EQ(music.read("release.nfo"), crlfLines({
                                           ".----------------------------------------.",
                                           "|     Some Artist - Some Title           |",
                                           "| Supplier: A Friend     Genre: Dance    |",
                                           "|----------------------------------------|",
                                           "| o1. Some Artist - Song                 |",
                                           "| o2. Other Artist - Another Song (Club  |",
                                           "| 1o. Some Artist - Last Song            |",
                                           "|----------------------------------------|",
                                           "| Enjoy this release!                    |",
                                           "|                                        |",
                                           "| Thanks to all.                         |",
                                           "'----------------------------------------'",
                                       }));
  // The status counts lines of the template's body, 8 here, although the file has 12 lines because
  // the track and notes lines repeat.
  std::vector<std::string> expected;
  for (int line = 1; line <= 8; ++line)
    expected.push_back("Writing NFO. Line " + std::to_string(line));
  EXPECT_EQ(statuses, expected);
  // The scratch copy is the whole template, header and comment line included, not just the body.
  EXPECT_EQ(program.read("tmp"), templateBytes);
}

// Each case is a whole template (header and body) and the NFO file it gives over three
// rows and two note lines.
TEST_F(NfoRendererTest, TemplateRulesAndEdgeCases) {
  struct Case {
    const char* what;
    std::string templateBytes;
    std::vector<TrackRow> rows;
    std::string expected;
  };
  const std::vector<TrackRow> rows = {{"a.mp3", "01", "A", "One", ""},
                                      {"b.mp3", "10", "B", "Two", " "},
                                      {"c.mp3", "100", "C", "Three", "Mix"}};
  const Case cases[] = {
      {"small-letter marker counts, one with a trailing blank does not",
       "%NFOSTART% \r\nnot body\r\n%nfoStart%\r\nbody\r\n", rows, "body\r\n"},
      {"zeros of the number become o; empty and one-blank remix differ",
       "[config]\r\ntrackname=12\r\n%NFOSTART%\r\n[%TRACK%|%TRACKNAME%]\r\n", rows,
       crlfLines({"[o1|A - One     ]", "[1o|B - Two ( ) ]", "[1oo|C - Three (M]"})},
      {"no rows: a track line gives nothing",
       "%NFOSTART%\r\nabove\r\n%TRACK% %TRACKNAME%\r\nbelow\r\n",
       {},
       "above\r\nbelow\r\n"},
      {"track and notes placeholders stay where they are not the line's kind",
       "[config]\r\ntrackname=3\r\nrelnotes=4\r\n%NFOSTART%\r\n%TRACKNAME% alone\r\n"
       "%TRACK% %RELNOTES%\r\n%relname%\r\n",
       {rows[0]},
       crlfLines({"%TRACKNAME% alone", "o1 %RELNOTES%", "%relname%"})},
      {"hexadecimal width", "[config]\r\nrelname=0x1E\r\n%NFOSTART%\r\n<%RELNAME%>\r\n", rows,
       "<         Artist - Title       >\r\n"},
      {"a body line inside [config] is a setting",
       "[config]\r\n%NFOSTART%\r\nrelname=10\r\n<%RELNAME%>\r\n", rows,
       "relname=10\r\n< Artist - >\r\n"},
      {"a release name as long as its width loses its last character",
       "[config]\r\nrelname=14\r\n%NFOSTART%\r\n<%RELNAME%>\r\n", rows, "< Artist - Titl>\r\n"},
      {"Ctrl-Z ends the text", "%NFOSTART%\r\nkept\r\ncut\x1a off\r\nnever\r\n", rows,
       "kept\r\ncut\r\n"},
      {"a setting after the Ctrl-Z still counts",
       "[config]\r\n%NFOSTART%\r\n<%RELNAME%>\x1a\r\nrelname=8\r\n", rows, "< Artist >\r\n"},
      {"a lone LF is part of the line; CR alone ends it", "%NFOSTART%\ra\nb\rc\r\n", rows,
       "a\nb\r\nc\r\n"},
      {"a marker as the last line gives one empty line", "x\r\n%NFOSTART%", rows, "\r\n"},
      {"no settings: header values vanish, track names are 60 wide, notes 70",
       "%NFOSTART%\r\n<%RELNAME%%SUPPLIER%%RIPPER%%PACKAGER%%GENRE%%RELDATE%%FORMAT%>\r\n"
       "%TRACKNAME%|%TRACK%\r\n%RELNOTES%|\r\n",
       {rows[0]},
       "<>\r\nA - One" + std::string(53, ' ') + "|o1\r\n" + "Enjoy this great release!" +
           std::string(45, ' ') + "|\r\n" + std::string(70, ' ') + "|\r\n" +
           "Made with Quaverly by tallow_k !" + std::string(38, ' ') + "|\r\n"},
      {"a value is searched by later replacements; a header value can make a track line",
       "[config]\r\nSUPPLIER=7\r\nGENRE=5\r\nRIPPER=7\r\n%NFOSTART%\r\n%SUPPLIER%\r\n"
       "%RIPPER%|\r\n",
       {rows[0], rows[1]},
       "Dance\r\no1|\r\n1o|\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeTemplate(c.templateBytes);
    setRows(project.tracks, c.rows);
    project.nfo = NfoDetails{};
    project.nfo.supplier = "%GENRE%";
    project.nfo.ripper = "%TRACK%";
    statuses.clear();
    render(project);
    EXPECT_EQ(music.read("release.nfo"), c.expected);
  }
}

TEST_F(NfoRendererTest, NotesLinesOnePerNoteAndNoneWithoutNotes) {
  // Six columns cover the three outcomes: an empty note becomes six blanks, "short" gets one
  // blank, and "much too long" is cut to "much t".
  writeTemplate("[config]\r\nrelnotes=6\r\n%NFOSTART%\r\n[%RELNOTES%]\r\nend\r\n");
  project.nfo.releaseNotes = {"", "short", "much too long"};
  render(project);
  EXPECT_EQ(music.read("release.nfo"), crlfLines({"[      ]", "[short ]", "[much t]", "end"}));
  EXPECT_EQ(statuses.back(), "Writing NFO. Line 2");  // body lines, not lines written

  // With no notes at all the line disappears, brackets included, unlike a single empty note, which
  // still gives a line.
  project.nfo.releaseNotes.clear();
  render(project);
  EXPECT_EQ(music.read("release.nfo"), "end\r\n");
}

// The settings come from the template even when the scratch copy cannot be written
// and holds another template's settings.
TEST_F(NfoRendererTest, SettingsComeFromTheTemplateNotFromAStaleScratchCopy) {
  // The stale copy differs in both output name and width, so reading either setting from it would
  // show in the file name or in the padding.
  program.write("tmp", "[config]\r\noutput=stale.nfo\r\nrelname=3\r\n%NFOSTART%\r\n");
  // Read-only, so the rendering cannot replace the copy; that must not make render fail.
  std::filesystem::permissions(program.native("tmp"), std::filesystem::perms::owner_read);
  writeTemplate("[config]\r\noutput=fresh.nfo\r\nrelname=8\r\n%NFOSTART%\r\n%RELNAME%\r\n");
  project.nfo.releaseName = "Name";

  render(project);

  // Width 8 for "Name" gives 4 / 2 + 1 = 3 blanks in front and one behind.
  EXPECT_EQ(music.read("fresh.nfo"), "   Name \r\n");
  EXPECT_FALSE(music.exists("stale.nfo"));
  // Unchanged bytes prove that the copy really could not be written, without which the test would
  // show nothing.
  EXPECT_EQ(program.read("tmp"), "[config]\r\noutput=stale.nfo\r\nrelname=3\r\n%NFOSTART%\r\n");
}

TEST_F(NfoRendererTest, ScratchCopyHoldsTheLastTemplateRendered) {
  writeTemplate("%NFOSTART%\r\nfirst\r\n", "one.qvt");
  writeTemplate("%NFOSTART%\r\nsecond\r\n", "two.qvt");
  project.templateName = "one.qvt";
  render(project);
  project.templateName = "two.qvt";
  render(project);
  EXPECT_EQ(program.read("tmp"), "%NFOSTART%\r\nsecond\r\n");
  EXPECT_EQ(music.read("release.nfo"), "second\r\n");
}

TEST_F(NfoRendererTest, OutputNameThatLeavesTheFolderIsRefusedBeforeAnythingIsCreated) {
  music.makeFolder("sub");
  const std::string names[] = {
      "..\\escape.nfo", "sub/x.nfo", "sub\\x.nfo", "c:x.nfo", ".", "..", ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    writeTemplate("[config]\r\noutput=" + name + "\r\n%NFOSTART%\r\nbody\r\n");
    const IoError error = renderFailure();
    EXPECT_EQ(error.code(), kErrorInvalidName);
    EXPECT_EQ(std::string(error.what()), "Invalid NFO file name in template: " + name);
  }
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(music.path()).parent_path() / "escape.nfo"));
  EXPECT_TRUE(std::filesystem::is_empty(music.native("sub")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(music.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A template is a file that users exchange: a width that would pad for ever is refused.
TEST_F(NfoRendererTest, WidthBeyond4096IsRefusedBeforeAnythingIsWritten) {
  writeTemplate("[config]\r\nrelname=651764676\r\n%NFOSTART%\r\n%RELNAME%\r\n");
  const IoError error = renderFailure();
  EXPECT_EQ(error.code(), kErrorInvalidData);
  EXPECT_EQ(
      std::string(error.what()),
      "The template t.qvt asks for a width of 651764676 for relname; at most 4096 is allowed");
  EXPECT_FALSE(music.exists("release.nfo"));

  writeTemplate("[config]\r\nrelnotes=4096\r\n%NFOSTART%\r\n[%RELNOTES%]\r\n");
  render(project);
  EXPECT_EQ(music.read("release.nfo").size(), 3 * (4096 + 4u));
}

// The NFO file is written beside its place and put there only when whole.
TEST_F(NfoRendererTest, TemplateWithoutMarkerFailsAndKeepsTheOldNfo) {
  for (const char* bytes : {"[config]\r\nrelname=5\r\nno marker here\r\n", "%NFOSTART% \r\n", ""}) {
    SCOPED_TRACE(bytes);
    music.write("release.nfo", "old contents");
    writeTemplate(bytes);
    const IoError error = renderFailure();
    EXPECT_EQ(error.code(), kErrorHandleEof);
    EXPECT_EQ(std::string(error.what()), "No %NFOSTART% line in template t.qvt");
    EXPECT_EQ(music.read("release.nfo"), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(music.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(statuses.empty());
  }
}

// A template that is a FIFO would hold the window up for ever if it were waited on.
TEST_F(NfoRendererTest, ATemplateThatIsAFifoIsRefusedAtOnceByName) {
  QUAVERLY_POSIX_ONLY("FIFOs");
  ASSERT_EQ(::mkfifo(program.native("t.qvt").c_str(), 0644), 0);
  for (const bool write : {false, true}) {
    SCOPED_TRACE(write);
    try {
      if (write)
        render(project);
      else
        renderWithCuts(project);
      ADD_FAILURE() << "rendered";
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find("t.qvt is not a regular file"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_FALSE(music.exists("release.nfo"));
}

TEST_F(NfoRendererTest, MissingTemplateOrFolderIsTheSystemsError) {
  EXPECT_EQ(renderFailure().kind(), ErrorKind::notFound);
  EXPECT_FALSE(music.exists("release.nfo"));
  EXPECT_FALSE(program.exists("tmp"));

  writeTemplate("%NFOSTART%\r\n");
  project.sourceFolder = music.file("missing");
  EXPECT_EQ(renderFailure().kind(), ErrorKind::notFound);
}

// Every shipped template, filled with values at their typing limits, keeps its frame:
// all lines of the NFO file have one width within 80 columns, and no value is cut.
TEST_F(NfoRendererTest, ShippedTemplatesKeepTheirFramesAtTheTypingLimits) {
  const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR");
  ASSERT_NE(folder, nullptr);
  fillDetailsToTheTypingLimits();
  project.nfo.releaseNotes = {"A short note.", "", std::string(80, 'w')};
  std::vector<TrackRow> rows;
  for (const char* number : {"01", "02", "10", "99"})
    rows.push_back({"x.mp3", number, std::string(40, 'a'), std::string(40, 't'), "Remix"});
  setRows(project.tracks, rows);

  const std::string placeholders[] = {"%RELNAME%",   "%SUPPLIER%", "%RIPPER%", "%PACKAGER%",
                                      "%GENRE%",     "%RELDATE%",  "%FORMAT%", "%TRACK%",
                                      "%TRACKNAME%", "%RELNOTES%"};
  int rendered = 0;
  bool velvetShipped = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".qvt") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    velvetShipped = velvetShipped || name == "velvet.qvt";
    std::filesystem::copy_file(entry.path(), program.native(name));
    const std::string templateBytes = program.read(name);
    for (const std::string& placeholder : placeholders)
      EXPECT_NE(templateBytes.find(placeholder), std::string::npos) << placeholder;

    project.templateName = name;
    render(project);
    ++rendered;

    const std::string nfo = music.read("release.nfo");
    ASSERT_GE(nfo.size(), 2u);
    ASSERT_EQ(nfo.substr(nfo.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (size_t start = 0; start < nfo.size();) {
      const size_t end = nfo.find("\r\n", start);
      lines.push_back(nfo.substr(start, end - start));
      start = end + 2;
    }
    const size_t width = lines.front().size();
    EXPECT_LE(width, 80u);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.size(), width) << line;
      for (const char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
    }
    for (const std::string& value :
         {project.nfo.releaseName, project.nfo.supplier, project.nfo.ripper, project.nfo.packager,
          project.nfo.genre, project.nfo.releaseDate, project.nfo.format,
          std::string("A short note."), std::string("o1"), std::string("99")})
      EXPECT_NE(nfo.find(value), std::string::npos) << value;
    music.write("release.nfo", "");
  }
  EXPECT_TRUE(velvetShipped);
  EXPECT_GE(rendered, 3);
}

// Splits at CR LF without adding an empty line after the final one: "a\r\n\r\n" gives "a" and "".
// Text after the last CR LF is kept as a line, so the loop ends even when the ending is missing.
std::vector<std::string> nfoLines(const std::string& nfo) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < nfo.size();) {
    const size_t end = nfo.find("\r\n", start);
    lines.push_back(nfo.substr(start, end - start));
    start = end == std::string::npos ? nfo.size() : end + 2;
  }
  return lines;
}

// Each value the widths cut is reported with its line and the characters lost: a
// header value on every line that shows it, a track name and a note on their own line.
TEST_F(NfoRendererTest, EveryCutIsReportedWithItsLineAndTheCharactersLost) {
  writeTemplate(
      "[config]\r\nSUPPLIER=4\r\nrelname=6\r\ntrackname=9\r\nrelnotes=5\r\n%NFOSTART%\r\n"
      "<%SUPPLIER%>\r\n[%RELNAME%]\r\n%TRACK% %TRACKNAME% %SUPPLIER%\r\n%RELNOTES%\r\n");
  project.nfo.supplier = "Friend";    // 2 cut
  project.nfo.releaseName = "Name!";  // fits: 5 of 6, one blank on the left
  project.nfo.releaseNotes = {"fits", "\xC3\xA9t\xC3\xA9 long"};      // "été long": 3 cut
  setRows(project.tracks, {{"a.mp3", "01", "Ann", "One", ""},         // "Ann - One" fits
                           {"b.mp3", "02", "Bo", "Twenty", "Mix"}});  // 8 cut
  const NfoRendering rendering = renderWithCuts(project);
  EXPECT_EQ(rendering.text, renderText(project));
  struct Expected {
    int line;
    const char* placeholder;
    int characters;
  } expected[] = {{1, "%SUPPLIER%", 2},
                  {3, "%SUPPLIER%", 2},
                  {4, "%TRACKNAME%", 8},
                  {4, "%SUPPLIER%", 2},
                  {6, "%RELNOTES%", 3}};
  ASSERT_EQ(rendering.cuts.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rendering.cuts[i].line, expected[i].line);
    EXPECT_EQ(rendering.cuts[i].placeholder, expected[i].placeholder);
    EXPECT_EQ(rendering.cuts[i].characters, expected[i].characters);
  }

  // A wide character cut in half is one character lost; a width of none loses all.
  writeTemplate("[config]\r\nGENRE=3\r\n%NFOSTART%\r\n%GENRE%|%RIPPER%\r\n");
  project.nfo.genre = "a\xE6\x97\xA5\xE6\x9C\xAC";  // a日本: 5 columns
  project.nfo.ripper = "rip";
  const NfoRendering wide = renderWithCuts(project);
  ASSERT_EQ(wide.cuts.size(), 2u);  // on one line, in the order of the header values
  EXPECT_EQ(wide.cuts[0].placeholder, "%RIPPER%");
  EXPECT_EQ(wide.cuts[0].characters, 3);
  EXPECT_EQ(wide.cuts[1].placeholder, "%GENRE%");
  EXPECT_EQ(wide.cuts[1].characters, 1);
}

// The shipped templates with values at the dialog's typing limits: the header values
// fit; a long track name and a long note are each reported once, on their lines.
TEST_F(NfoRendererTest, TheShippedTemplatesReportWhatTheyCut) {
  const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR");
  ASSERT_NE(folder, nullptr);
  fillDetailsToTheTypingLimits();
  project.nfo.releaseNotes = {"A short note.", std::string(80, 'w')};
  setRows(project.tracks, {{"a.mp3", "01", "Ann", "One", ""},
                           {"b.mp3", "02", std::string(40, 'a'), std::string(50, 't'), ""}});
  int templates = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".qvt") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::filesystem::copy_file(entry.path(), program.native(name));
    project.templateName = name;
    const NfoRendering rendering = renderWithCuts(project);
    ++templates;
    ASSERT_EQ(rendering.cuts.size(), 2u);
    const std::vector<std::string> lines = nfoLines(rendering.text);
    const NfoCut& track = rendering.cuts[0];
    const NfoCut& note = rendering.cuts[1];
    EXPECT_EQ(track.placeholder, "%TRACKNAME%");
    ASSERT_LE(track.line, static_cast<int>(lines.size()));
    const std::string& trackLine = lines[static_cast<size_t>(track.line - 1)];
    EXPECT_NE(trackLine.find("o2"), std::string::npos) << trackLine;
    // What is left of the name fills the line's room exactly.
    EXPECT_EQ(93 - track.characters,
              static_cast<int>(trackLine.find_last_of('t') - trackLine.find('a') + 1));
    EXPECT_EQ(note.placeholder, "%RELNOTES%");
    ASSERT_LE(note.line, static_cast<int>(lines.size()));
    const std::string& noteLine = lines[static_cast<size_t>(note.line - 1)];
    EXPECT_EQ(std::count(noteLine.begin(), noteLine.end(), 'w'), 80 - note.characters);
  }
  EXPECT_GE(templates, 3);
}

// Text as people type it: accents (precomposed and combining), wide characters, an
// emoji, right-to-left letters and bytes that are not UTF-8 at all. Every shipped frame
// stays straight in display columns, and no character is cut in half.
TEST_F(NfoRendererTest, ShippedTemplatesKeepTheirFramesWithAccentedAndWideText) {
  const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR");
  ASSERT_NE(folder, nullptr);
  const std::string e = "\xC3\xA9", wide = "\xE6\x97\xA5", acute = "e\xCC\x81",
                    emoji = "\xF0\x9F\x8E\xB5", hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  struct Round {
    const char* what;
    std::string invalid;  // put into some values; empty for text that is all UTF-8
  };
  for (const Round& round : {Round{"valid UTF-8", ""}, Round{"with invalid bytes", "\xFF\xC3"}}) {
    SCOPED_TRACE(round.what);
    std::string longWide;
    for (int i = 0; i < 41; ++i) longWide += wide;  // 82 columns: cut inside every field
    project.nfo.releaseName = "Caf" + e + " " + round.invalid + longWide;
    project.nfo.supplier =
        "\xC3\x91"
        "and\xC3\xBA " +
        wide + wide + wide + wide + wide;
    project.nfo.ripper = "R" + acute + acute + acute + acute + acute + acute + acute + acute +
                         acute + acute + acute + acute + acute + acute;  // the cut falls on one
    project.nfo.packager = emoji + emoji + emoji + emoji + emoji + emoji + emoji + emoji;
    project.nfo.genre = hebrew + " " + wide;
    project.nfo.releaseDate = "24-DEC-2026";
    project.nfo.format = "MP3 " + round.invalid + e;
    project.nfo.releaseNotes = {"Enjoy " + e + longWide, "", hebrew + " " + emoji};
    std::vector<TrackRow> rows;
    for (const char* number : {"01", "02", "10"})
      rows.push_back({"x.mp3", number,
                      "\xC3\x89"
                      "cole " +
                          round.invalid + "x" + wide,
                      longWide.substr(0, 3 * 20), "Cl" + acute + "b"});
    rows.push_back({"y.mp3", "11", "Short", "Title", ""});
    setRows(project.tracks, rows);

    int rendered = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".qvt") continue;
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      std::filesystem::copy_file(entry.path(), program.native(name),
                                 std::filesystem::copy_options::overwrite_existing);
      project.templateName = name;
      render(project);
      ++rendered;

      const std::vector<std::string> lines = nfoLines(music.read("release.nfo"));
      ASSERT_FALSE(lines.empty());
      const size_t width = displayColumns(lines.front());
      for (const std::string& line : lines) {
        EXPECT_EQ(displayColumns(line), width) << line;
        if (round.invalid.empty()) {
          EXPECT_TRUE(isValidUtf8(line)) << line;
        }
      }
      EXPECT_NE(music.read("release.nfo").find("Caf" + e), std::string::npos);
    }
    EXPECT_GE(rendered, 3);
  }
}

// Every file under a folder with its bytes, to see that nothing was written there.
std::map<std::string, std::string> contentsOf(const std::string& folder) {
  // Keyed by path, folders included with empty contents, so comparing two of these maps shows a
  // file or folder that was added, removed or changed.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string bytes;
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    contents[entry.path().string()] = bytes;
  }
  return contents;
}

// The text for the preview and the file of the run come from one rendering: over the
// worked example and every shipped template, renderText gives the file's bytes, and
// leaves the program folder (settings, scratch copy) and the source folder untouched.
TEST_F(NfoRendererTest, RenderTextIsTheFileRenderWritesAndWritesNothing) {
  const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR");
  ASSERT_NE(folder, nullptr);
  useWorkedExample();
  // Puts a settings file in place, so that a change to it would show in the comparison and not
  // only a newly created one.
  program.write("quaverly.ini", "[options]\r\ncNFO=t.qvt\r\n");
  std::vector<std::string> names = {"t.qvt"};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".qvt") continue;
    names.push_back(entry.path().filename().string());
    std::filesystem::copy_file(entry.path(), program.native(names.back()));
  }
  ASSERT_GE(names.size(), 4u);
  // Text that is not plain ASCII passes through as bytes.
  project.nfo.releaseNotes.push_back("caf\xc3\xa9 \xff\xfe bytes");
  project.nfo.releaseNotes.push_back(std::string(200, 'x'));

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    project.templateName = name;
    // Both snapshots are taken before renderText and compared before render, because render itself
    // writes the scratch copy and the NFO file.
    const auto programBefore = contentsOf(program.path());
    const auto musicBefore = contentsOf(music.path());
    statuses.clear();

    const std::string text = renderText(project);

    EXPECT_EQ(contentsOf(program.path()), programBefore);
    EXPECT_EQ(contentsOf(music.path()), musicBefore);
    EXPECT_TRUE(statuses.empty());

    render(project);
    EXPECT_FALSE(statuses.empty());
    EXPECT_EQ(music.read("release.nfo"), text);
    // Repeated after the run: the scratch copy and the NFO file that now exist must not change the
    // text.
    EXPECT_EQ(renderText(project), text);
    std::filesystem::remove(music.native("release.nfo"));
  }
}

// renderText fails where render fails over the template, with the same code and
// message, and still writes nothing: no empty NFO for a template without a marker.
TEST_F(NfoRendererTest, RenderTextFailsAsRenderDoesWithoutWriting) {
  struct Case {
    const char* what;
    // No value means that the template file does not exist, which is different from an empty file.
    std::optional<std::string> templateBytes;
  };
  const Case cases[] = {
      {"missing template", std::nullopt},
      {"no marker", "[config]\r\nrelname=5\r\nno marker here\r\n"},
      {"output name leaves the folder", "[config]\r\noutput=..\\x.nfo\r\n%NFOSTART%\r\nbody\r\n"},
      {"empty output name", "[config]\r\noutput=\r\n%NFOSTART%\r\nbody\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so that the missing template is really missing and no
    // older scratch copy hides a write. remove() just returns false when there is no such file.
    std::filesystem::remove(program.native("t.qvt"));
    std::filesystem::remove(program.native("tmp"));
    if (c.templateBytes) writeTemplate(*c.templateBytes);
    const auto programBefore = contentsOf(program.path());
    const auto musicBefore = contentsOf(music.path());

    std::optional<IoError> previewError;
    try {
      renderText(project);
    } catch (const IoError& error) {
      previewError = error;
    }
    // Stops here if nothing was thrown, as the comparison below dereferences the optional.
    ASSERT_TRUE(previewError.has_value());
    EXPECT_EQ(contentsOf(program.path()), programBefore);
    EXPECT_EQ(contentsOf(music.path()), musicBefore);

    // The real run comes last, after the folders have been compared, since it is allowed to write.
    // Its error is the standard for the preview's, so the test holds no codes or messages of its
    // own.
    const IoError runError = renderFailure();
    EXPECT_EQ(previewError->code(), runError.code());
    EXPECT_EQ(std::string(previewError->what()), runError.what());
    std::filesystem::remove(music.native("release.nfo"));
  }
}

// The preview shows what the template gives; creating the file is the run's business,
// so a source folder that does not exist yet is no error of the text.
TEST_F(NfoRendererTest, RenderTextNeedsNoSourceFolder) {
  writeTemplate("%NFOSTART%\r\nbody\r\n");
  project.sourceFolder = music.file("missing");
  EXPECT_EQ(renderText(project), "body\r\n");
  EXPECT_EQ(renderFailure().kind(), ErrorKind::notFound);
}

// A track of `frames` frames of 320 kbps at 48 kHz (24 ms each) as its Info or Xing
// header counts them; the frames after it, of 32 kbps, take a quarter of the bytes, enough
// for the count to be believed.
std::string trackOf(uint32_t frames, const char* header = "Info",
                    const char* encoder = "LAME3.100") {
  const test::FrameFormat k320 = {test::MpegVersion::mpeg1, 14, 1, false};
  const test::FrameFormat k32 = {test::MpegVersion::mpeg1, 1, 1, false};
  return test::xingFrame(k320, header, frames, frames * 960, encoder) +
         test::frames(k32, static_cast<int>(frames / 4));
}

std::string shippedTemplate(const std::string& name) {
  const char* folder = std::getenv("QUAVERLY_TEMPLATE_DIR");
  if (!folder) return {};
  std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// rules.qvt names every value of the release rules; over three tracks of 4:17, 5:36
// and 5:36 (931,872 bytes) it states them in its 80-column frame.
TEST_F(NfoRendererTest, RulesTemplateStatesPlayTimeSizeBitrateAndEncoder) {
  const std::string rules = shippedTemplate("rules.qvt");
  ASSERT_FALSE(rules.empty());
  EXPECT_TRUE(namesAudioFacts(rules));
  writeTemplate(rules, "rules.qvt");
  project.templateName = "rules.qvt";
  project.writeId3 = false;
  project.nfo.releaseName = "Some Artist - Some Title";
  project.nfo.format = "MP3";
  project.nfo.releaseNotes = {"Enjoy."};
  setRows(project.tracks, {{"a.mp3", "01", "Some Artist", "Song", ""},
                           {"b.mp3", "02", "Other Artist", "Another Song", "Club Mix"},
                           {"c.mp3", "10", "Some Artist", "Last Song", ""}});
  music.write("a.mp3", trackOf(10708));
  music.write("b.mp3", trackOf(14000));
  music.write("c.mp3", trackOf(14000));

  const std::string text = renderText(project);
  const std::vector<std::string> lines = nfoLines(text);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 80u) << line;
  const std::string expected[] = {
      "|   tracks    : 3                            bitrate   : 320 kbps CBR          |",
      "|   play time : 15:29                        encoder   : LAME 3.100            |",
      "|   size      : 910 KB                                                         |",
      "|  o1. Some Artist - Song                                              4:17    |",
      "|  o2. Other Artist - Another Song (Club Mix)                          5:36    |",
      "|  1o. Some Artist - Last Song                                         5:36    |",
  };
  for (const std::string& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << text;
  // The run's own plan gives the same text, and the file is that text.
  EXPECT_EQ(planRelease(project, true).nfoText, text);
  render(project);
  EXPECT_EQ(music.read("release.nfo"), text);
}

// The values follow the tracks: "mixed" where they differ, "?:??" for a file without
// audio, hours past the hour; widths come from section "config" and cut as any value.
TEST_F(NfoRendererTest, ReleaseRuleValuesAndTheirWidths) {
  writeTemplate(
      crlfLines({"[config]", "PLAYTIME=8", "SIZE=0x6", "BITRATE=5", "ENCODER=12", "TRACKS=3",
                 "%NFOSTART%", "[%PLAYTIME%|%SIZE%|%BITRATE%|%ENCODER%|%TRACKS%]",
                 "%TRACK% %TRACKTIME%", "%TRACKTIME% stays outside a track line"}));
  project.writeId3 = false;
  setRows(project.tracks, {{"a.mp3", "01", "A", "a", ""},
                           {"b.mp3", "02", "B", "b", ""},
                           {"c.mp3", "03", "C", "c", ""},
                           {"gone.mp3", "04", "D", "d", ""}});
  music.write("a.mp3", trackOf(100000));                      // 40:00
  music.write("b.mp3", trackOf(55300, "Xing", "Lavc58.54"));  // 22:07.2, VBR
  music.write("c.mp3", std::string(5000, 'x'));               // no audio
  EXPECT_EQ(renderText(project),
            crlfLines({"[1:02:07 |3.6 MB|mixed|mixed       |4  ]", "o1 40:00", "o2 22:07",
                       "o3 ?:??", "o4 ?:??", "%TRACKTIME% stays outside a track line"}));

  // Without their widths the values are removed, as the header values are.
  writeTemplate(crlfLines({"%NFOSTART%", "[%PLAYTIME%%SIZE%%BITRATE%%ENCODER%%TRACKS%]"}));
  EXPECT_EQ(renderText(project), crlfLines({"[]"}));

  // All tracks VBR: the average over the play time.
  writeTemplate(crlfLines({"[config]", "BITRATE=20", "%NFOSTART%", "%BITRATE%|"}));
  music.write("a.mp3", trackOf(10000, "Xing"));
  music.write("c.mp3", trackOf(10000, "Xing"));
  EXPECT_EQ(renderText(project), crlfLines({"VBR ~320 kbps       |"}));
}

// A template that names none of the release rules' values renders as it always did:
// no plan is read for it, and a value holding such a name keeps it as text.
TEST_F(NfoRendererTest, TemplatesWithoutTheNewValuesRenderAsBefore) {
  for (const char* name : {"velvet.qvt", "frost.qvt", "ember.qvt"})
    EXPECT_FALSE(namesAudioFacts(shippedTemplate(name))) << name;
  useWorkedExample();
  project.nfo.supplier = "%PLAYTIME%";
  project.tracks.cell(3, 1) = "%TRACKTIME%";
  music.write("a.mp3", trackOf(10000));
  const std::string text = renderText(project);
  EXPECT_NE(text.find("| Supplier: %PLAYTIME%   Genre: Dance    |"), std::string::npos) << text;
  EXPECT_NE(text.find("| o1. Some Artist - %TRACKTIME%          |"), std::string::npos) << text;
  EXPECT_EQ(renderText(project, planRelease(project)), text);
}

}  // namespace
}  // namespace quaverly
