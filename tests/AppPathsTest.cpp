/*
 * Checks which folders are chosen for settings, run records, templates and music, and how the
 * settings store behaves when its folder is absent, blocked or read-only. The fixture builds a
 * small program and home tree under a temporary root, points the program path and the environment
 * at it, and the tests then change a variable, a mode or a file and compare the resulting path.
 * Program path and environment are shared by the process, so they have to be set before a folder
 * is asked for. The Windows test works without the fixture and sets and clears the program path
 * itself.
 */
#include "core/AppPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/IoError.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "project/ReleaseProject.h"
#include "project/SettingsStore.h"
#include "support/Portable.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::ScopedEnvironment;
using test::TempDir;

// A program in <root>/app/bin/ and a home folder <root>/home, with no XDG variables.
class AppPathsTest : public ::testing::Test {
protected:
  // The XDG variables are unset first, so a desktop session's own values can't leak into the
  // expected paths; a test that needs one sets it afterwards.
  AppPathsTest() {
    root.makeFolder("app");
    root.makeFolder("app/bin");
    root.makeFolder("home");
    platform::SetProgramPathForTesting(programDir() + "quaverly");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_MUSIC_DIR"})
      env.set(name, std::nullopt);
    env.set("HOME", home());
  }
  // The body runs before the members are destroyed, so app/bin is writable again by the time root
  // goes. In a folder without the write bit, an ordinary user can't remove entries.
  ~AppPathsTest() override {
    ::chmod(root.native("app/bin").c_str(), 0755);
    platform::SetProgramPathForTesting("");
  }

  // Ends in a slash, unlike home(), so file names are appended directly and the value compares
  // equal to the folders returned.
  std::string programDir() const { return root.native("app/bin/"); }
  std::string home() const { return root.native("home"); }
  // Mode 0555 still allows listing the folder and opening its files, but an ordinary user can no
  // longer create, rename or remove entries in it.
  void makeProgramReadOnly() const { ASSERT_EQ(::chmod(programDir().c_str(), 0555), 0); }

  TempDir root;
  ScopedEnvironment env;
};

// A writable program folder wins even though XDG_CONFIG_HOME is set to a usable absolute path.
TEST_F(AppPathsTest, SettingsStayBesideAProgramWhoseFolderMayBeWritten) {
  env.set("XDG_CONFIG_HOME", root.native("config"));
  EXPECT_EQ(SettingsDirectory(), programDir());
}

TEST_F(AppPathsTest, AnInstalledProgramNeverKeepsItsSettingsBesideItself) {
  QUAVERLY_POSIX_ONLY("the POSIX install prefix (/usr/local/bin)");
  // Root may write <prefix>/bin, but the settings do not belong there.
  platform::SetProgramPathForTesting(std::string(QUAVERLY_INSTALL_FULL_BINDIR) + "/quaverly");
  EXPECT_EQ(SettingsDirectory(), home() + "/.config/quaverly/");
}

// An ordinary user running a program from a root-owned folder (mode 0755) may not
// write there, though its owner may. As root, the check runs in a child that has
// become "nobody".
TEST_F(AppPathsTest, AFolderThatOnlyItsOwnerMayWriteIsReadOnlyForOthers) {
  QUAVERLY_POSIX_ONLY("fork, setuid and POSIX modes");
  struct stat info {};
  ASSERT_EQ(::stat("/usr/lib", &info), 0);
  // The test needs a folder that belongs to root and that others can't write: 0755 has no S_IWOTH
  // bit and goes on, 0777 has it and is skipped.
  if (info.st_uid != 0 || (info.st_mode & S_IWOTH) != 0)
    GTEST_SKIP() << "/usr/lib is not a folder only root may write";
  platform::SetProgramPathForTesting("/usr/lib/quaverly");
  const std::string expected = home() + "/.config/quaverly/";
  if (::getuid() != 0) {
    EXPECT_EQ(SettingsDirectory(), expected);
    return;
  }
  // Giving up root can't be undone in this process and would spoil the tests that follow, so a
  // child does it and reports through its exit code.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: after setuid the process no longer has the right to call
    // setgid. _exit then leaves without running the exit handlers or flushing the buffers copied
    // from the parent.
    const bool nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(nobody && SettingsDirectory() == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal fails here too, since WIFEXITED is then false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(AppPathsTest, SettingsOfAReadOnlyProgramFolderGoToTheConfigFolder) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes) and the XDG folders");
  makeProgramReadOnly();
  struct Case {
    std::optional<std::string> configHome;
    std::string expected;
  };
  // Unset and empty both mean the default under home, and a trailing slash in the variable must
  // not show up as a double slash in the result.
  const Case cases[] = {
      {std::nullopt, home() + "/.config/quaverly/"},
      {"", home() + "/.config/quaverly/"},
      {root.native("config"), root.native("config/quaverly/")},
      {root.native("config/"), root.native("config/quaverly/")},
      {"relative/config", home() + "/.config/quaverly/"},  // ignored, as the XDG rules say
  };
  for (const Case& c : cases) {
    env.set("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(SettingsDirectory(), c.expected) << c.configHome.value_or("<unset>");
  }
}

// The records of runs are state, not settings: beside a portable copy, else in the
// state folder.
TEST_F(AppPathsTest, StateGoesBesideAPortableCopyElseToTheStateFolder) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes) and the XDG folders");
  env.set("XDG_STATE_HOME", root.native("state"));
  // The state variable is already set here, yet the writable program folder comes first; the
  // variable only counts once the folder is read-only.
  EXPECT_EQ(StateDirectory(), programDir());
  makeProgramReadOnly();
  EXPECT_EQ(StateDirectory(), root.native("state/quaverly/"));
  env.set("XDG_STATE_HOME", std::nullopt);
  EXPECT_EQ(StateDirectory(), home() + "/.local/state/quaverly/");
  env.set("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(StateDirectory(), home() + "/.local/state/quaverly/");
}

TEST_F(AppPathsTest, TemplatesAreLookedForFromTheProgramToTheInstallPrefix) {
  QUAVERLY_POSIX_ONLY("the XDG folders and the POSIX install prefix");
  // A relative path is ignored, so the second entry below is the default under home.
  env.set("XDG_DATA_HOME", "relative/data");
  std::vector<std::string> folders = TemplateDirectories();
  // An assertion rather than an expectation, because the lines below index up to folders[2].
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], programDir());
  EXPECT_EQ(folders[1], home() + "/.local/share/quaverly/templates/");
  // An unpacked tarball: share/ beside bin/.
  EXPECT_EQ(folders[2], root.native("app/share/quaverly/templates/"));
  // 26 is the length of "/share/quaverly/templates/". Only this tail of the last entry is
  // compared, so the install prefix before it may be anything.
  EXPECT_EQ(folders.back().substr(folders.back().size() - 26), "/share/quaverly/templates/");

  env.set("XDG_DATA_HOME", root.native("data"));
  EXPECT_EQ(TemplateDirectories()[1], root.native("data/quaverly/templates/"));
}

TEST_F(AppPathsTest, AnEarlierTemplateFolderHidesTheSameNameLater) {
  QUAVERLY_POSIX_ONLY("the XDG folders");
  env.set("XDG_DATA_HOME", root.native("data"));
  root.makeFolder("data");
  root.makeFolder("data/quaverly");
  root.makeFolder("data/quaverly/templates");
  root.makeFolder("app/share");
  root.makeFolder("app/share/quaverly");
  root.makeFolder("app/share/quaverly/templates");
  root.write("app/share/quaverly/templates/velvet.qvt", "shipped");
  root.write("app/share/quaverly/templates/plain.qvt", "shipped");
  root.write("data/quaverly/templates/velvet.qvt", "the user's own");
  root.makeFolder("data/quaverly/templates/plain.qvt");  // a folder is no template
  root.write("app/bin/mine.qvt", "portable");

  // velvet.qvt exists in both places and the user's copy wins. For plain.qvt the user's entry is a
  // folder, so the search goes on to the shipped file.
  EXPECT_EQ(TemplatePath("velvet.qvt"), root.native("data/quaverly/templates/velvet.qvt"));
  EXPECT_EQ(TemplatePath("plain.qvt"), root.native("app/share/quaverly/templates/plain.qvt"));
  EXPECT_EQ(TemplatePath("mine.qvt"), programDir() + "mine.qvt");
  // A name found nowhere still gives a path, the one beside the program, and not an empty string.
  EXPECT_EQ(TemplatePath("missing.qvt"), programDir() + "missing.qvt");
}

TEST_F(AppPathsTest, TheBuiltInFolderIsTheUsersMusicFolder) {
  QUAVERLY_POSIX_ONLY("the XDG music folder");
  // The sources are added from weakest to strongest, and each one must override those already in
  // place: home itself, home/Music once it exists, the user-dirs.dirs entry, then the environment
  // variable.
  EXPECT_EQ(MusicFolder(), home());
  root.makeFolder("home/Music");
  EXPECT_EQ(MusicFolder(), home() + "/Music");

  root.makeFolder("home/.config");
  root.write("home/.config/user-dirs.dirs",
             "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  // home/Musik is never made, so the configured entry is taken without the folder having to exist,
  // even while home/Music does.
  EXPECT_EQ(MusicFolder(), home() + "/Musik");
  root.write("home/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"/srv/music\"\n");
  EXPECT_EQ(MusicFolder(), "/srv/music");

  env.set("XDG_MUSIC_DIR", "/mnt/tunes");
  EXPECT_EQ(MusicFolder(), "/mnt/tunes");
  // A new project takes its source folder from the same lookup at construction, so it sees the
  // variable set just above.
  EXPECT_EQ(ReleaseProject{}.sourceFolder, "/mnt/tunes");
}

TEST_F(AppPathsTest, SettingsFolderIsMadeOnTheFirstWrite) {
  QUAVERLY_POSIX_ONLY("the XDG folders and POSIX modes (0700)");
  makeProgramReadOnly();
  env.set("XDG_CONFIG_HOME", root.native("config"));
  ReleaseProject project;
  SettingsStore store;
  store.open(SettingsDirectory() + "quaverly.ini");
  store.load(project);
  EXPECT_FALSE(root.exists("config")) << "loading made the folder";

  project.defaultArtist = "Typed";
  store.store(project, Setting::defaultArtist);
  // Only the changed setting is written, not the defaults of the others, and lines end in CR LF.
  EXPECT_EQ(root.read("config/quaverly/quaverly.ini"), "[options]\r\nEdit2=Typed\r\n");
  EXPECT_FALSE(root.exists("app/bin/quaverly.ini"));
  struct stat info {};
  ASSERT_EQ(::stat(root.native("config/quaverly").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: the new folder is
  // open to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(AppPathsTest, AFileInTheWayOfTheSettingsFolderIsReportedOnce) {
  QUAVERLY_POSIX_ONLY("the XDG folders");
  makeProgramReadOnly();
  root.makeFolder("home/.config");
  root.write("home/.config/quaverly", "not a folder");
  ReleaseProject project;
  SettingsStore store;
  store.open(SettingsDirectory() + "quaverly.ini");

  project.defaultArtist = "A";
  try {
    store.store(project, Setting::defaultArtist);
    FAIL() << "a file in the way of the folder was not reported";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), ENOTDIR);
    // rfind with position 0 can only match at the start, so this compares the beginning of the
    // message and lets further text follow.
    EXPECT_EQ(std::string(error.what())
                  .rfind("Cannot create the settings folder " + home() + "/.config/quaverly/: " +
                             home() + "/.config/quaverly is a file, not a folder",
                         0),
              0u)
        << error.what();
  }
  // Typing on: no message per keystroke.
  for (const char* typed : {"Ar", "Art", "Arti"}) {
    project.defaultArtist = typed;
    EXPECT_NO_THROW(store.store(project, Setting::defaultArtist));
  }
  // A different setting stays quiet as well: the silence belongs to the store, not to the one key
  // that failed.
  project.id3Year = "2026";
  EXPECT_NO_THROW(store.store(project, Setting::id3Year));

  // Once the way is clear, the next change writes every change that was kept.
  ASSERT_EQ(::unlink(root.native("home/.config/quaverly").c_str()), 0);
  project.defaultTitle = "T";
  store.store(project, Setting::defaultTitle);
  ReleaseProject restarted;
  // The project is new, so the three values can only have come through the store. "Arti" is the
  // last text typed while the folder was blocked.
  store.load(restarted);
  EXPECT_EQ(restarted.defaultArtist, "Arti");
  EXPECT_EQ(restarted.id3Year, "2026");
  EXPECT_EQ(restarted.defaultTitle, "T");
}

TEST_F(AppPathsTest, AProgramFolderMadeReadOnlyWhileRunningGivesOneMessage) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  ReleaseProject project;
  SettingsStore store;
  // The folder is chosen once, while it is still writable. The store keeps this path later on and
  // doesn't move to the config folder, as the path in the error below shows.
  store.open(SettingsDirectory() + "quaverly.ini");
  project.defaultArtist = "Before";
  store.store(project, Setting::defaultArtist);

  // This changes the folder and not the ini file, whose own mode would still permit rewriting it
  // in place; the store is expected to fail with EACCES all the same.
  makeProgramReadOnly();
  int messages = 0;
  for (const char* typed : {"N", "Ne", "New"}) {
    project.defaultArtist = typed;
    try {
      store.store(project, Setting::defaultArtist);
    } catch (const IoError& error) {
      ++messages;
      EXPECT_EQ(error.code(), EACCES);
      EXPECT_NE(std::string(error.what()).find(programDir() + "quaverly.ini"), std::string::npos);
    }
  }
  EXPECT_EQ(messages, 1);
  // The failed writes must leave the earlier contents whole, neither emptied nor half replaced.
  EXPECT_EQ(root.read("app/bin/quaverly.ini"), "[options]\r\nEdit2=Before\r\n");
}

#ifdef _WIN32
// On Windows the known folders take the place of the XDG ones: the user's templates in
// %APPDATA%\Quaverly\templates\ before the program's, the Music folder, and for a
// program installed under %LOCALAPPDATA%\Programs\ the settings in %APPDATA%\Quaverly\.
TEST(AppPathsOnWindows, TheKnownFoldersHoldTheUsersFiles) {
  const std::string roaming = platform::KnownFolder(platform::UserFolder::roamingData);
  const std::string local = platform::KnownFolder(platform::UserFolder::localData);
  ASSERT_FALSE(roaming.empty());
  ASSERT_FALSE(local.empty());
  TempDir portable;
  platform::SetProgramPathForTesting(portable.file("quaverly.exe"));
  EXPECT_EQ(SettingsDirectory(), portable.path() + "\\");
  // The whole list is compared, so a portable copy has just these two folders, the user's first.
  EXPECT_EQ(TemplateDirectories(), (std::vector<std::string>{roaming + "\\Quaverly\\templates\\",
                                                             portable.path() + "\\"}));
  EXPECT_EQ(TemplatePath("none.qvt"), portable.file("none.qvt"));
  EXPECT_EQ(MusicFolder(), platform::KnownFolder(platform::UserFolder::music));

  EXPECT_EQ(StateDirectory(), portable.path() + "\\");
  // For an installed program the two kinds part: settings go to the roaming folder, run records to
  // the local one.
  platform::SetProgramPathForTesting(local + "\\Programs\\Quaverly\\quaverly.exe");
  EXPECT_EQ(SettingsDirectory(), roaming + "\\Quaverly\\");
  EXPECT_EQ(StateDirectory(), local + "\\Quaverly\\");
  // No fixture destructor does this here, and a path left behind would reach later tests.
  platform::SetProgramPathForTesting("");
}
#endif

}  // namespace
}  // namespace quaverly
