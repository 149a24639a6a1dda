// The wizard of an installed program: a program folder the user may not write, the
// user's own folders for settings and templates, the folder from the command line.

#include <QComboBox>
#include <QLineEdit>
#include "support/Portable.h"

#include <string>

#include "WizardFixture.h"
#include "actions/RenderNfo.h"
#include "core/AppPaths.h"
#include "release/NfoRenderer.h"
#include "support/ScopedEnvironment.h"

namespace quaverly::test {
namespace {

// The tests expect such a template to render as `text` followed by one CRLF.
std::string templateSaying(const std::string& text) {
  return "[config]\r\noutput=release.nfo\r\n%NFOSTART%\r\n" + text + "\r\n";
}

// Points HOME and the XDG folders into `user` before a test calls start(), so that the window
// finds them from its first moment. The templates folder is made here but the config folder is
// not: one test leaves it to the program, another puts a file in its way.
class AppPathsWindowTest : public WizardFixture {
protected:
  AppPathsWindowTest() {
    env.set("HOME", user.path());
    env.set("XDG_CONFIG_HOME", user.native("config"));
    env.set("XDG_DATA_HOME", user.native("data"));
    for (const char* folder : {"data", "data/quaverly", "data/quaverly/templates"})
      user.makeFolder(folder);
  }
  // Runs before the base class is destroyed, so the program folder is writable again by then.
  ~AppPathsWindowTest() override { ::chmod(program.path().c_str(), 0755); }

  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void makeProgramReadOnly() const { ASSERT_EQ(::chmod(program.path().c_str(), 0555), 0); }
  std::string userSetting(const std::string& key) const {
    return ProfileFile(user.native("config/quaverly/quaverly.ini"))
        .readString("options", key, "<none>");
  }

  TempDir user;
  // Declared after `user`, so destroyed before it: the variables get their old values back while
  // the folder still exists.
  ScopedEnvironment env;
};

TEST_F(AppPathsWindowTest, AReadOnlyProgramFolderKeepsTheSettingsInTheConfigFolder) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes) and the XDG folders");
  program.write("quaverly.ini", "[options]\r\nedit2=From the old place\r\n");
  // Comes after the write above, since a folder of mode 0555 takes no new files.
  makeProgramReadOnly();
  start();
  // The settings beside an installed program are not the user's: nothing is read there.
  EXPECT_EQ(find<QLineEdit>("Edit2")->text(), "Artist");
  type("Edit2", "Typed");
  type("Edit4", "kv98");
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(userSetting("Edit2"), "Typed");
  EXPECT_EQ(userSetting("Edit4"), "kv98");
  EXPECT_EQ(setting("edit2"), "From the old place");

  // The next start reads them back from there.
  window.reset();
  // A second project and window play the next start. "Typed" can only come from the user's file,
  // as the one beside the program still says "From the old place".
  ReleaseProject restarted;
  WizardWindow again(restarted);
  EXPECT_EQ(restarted.defaultArtist, "Typed");
}

// A plain file stands where the settings folder belongs, so the folder cannot be made. The typed
// text has 19 characters: a message for each change of a letter would show up as more than one
// box.
TEST_F(AppPathsWindowTest, AFileInTheWayOfTheSettingsFolderGivesOneClearMessage) {
  QUAVERLY_POSIX_ONLY("the XDG folders");
  makeProgramReadOnly();
  user.makeFolder("config");
  user.write("config/quaverly", "a file, not a folder");
  start();
  type("Edit2", "Nineteen characters");
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 returns 0 only when the text starts with the expected words; what
  // follows them is left open.
  EXPECT_EQ(
      boxes[0].text.rfind("Cannot create the settings folder " + user.native("config/quaverly/") +
                              ": " + user.native("config/quaverly") + " is a file, not a folder.",
                          0),
      0u)
      << boxes[0].text;
  // The value reaches the project even though it could not be saved.
  EXPECT_EQ(project.defaultArtist, "Nineteen characters");
}

// `shared.qvt` lies in both folders and must be listed once, with the program's copy winning.
// `notes.txt` has another extension and `folder.qvt` is a folder, so neither may appear. That
// leaves three names, sorted across the folders.
TEST_F(AppPathsWindowTest, TheTemplateListJoinsEveryTemplateFolderAndTheRunReadsTheOneShown) {
  QUAVERLY_POSIX_ONLY("the XDG folders");
  program.write("portable.qvt", templateSaying("beside the program"));
  program.write("shared.qvt", templateSaying("beside the program wins"));
  user.write("data/quaverly/templates/shared.qvt", templateSaying("the user's, hidden"));
  user.write("data/quaverly/templates/mine.qvt", templateSaying("the user's own"));
  user.write("data/quaverly/templates/notes.txt", "no template");
  user.makeFolder("data/quaverly/templates/folder.qvt");
  start();
  auto* box = find<QComboBox>("eNfo");
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  EXPECT_EQ(items, QStringList({"mine.qvt", "portable.qvt", "shared.qvt"}));

  box->setCurrentIndex(0);
  EXPECT_EQ(project.templateName, "mine.qvt");
  EXPECT_EQ(renderText(project), "the user's own\r\n");
  // Set on the project directly, without the box, to check that rendering picks the same copy by
  // name.
  project.templateName = "shared.qvt";
  EXPECT_EQ(renderText(project), "beside the program wins\r\n");
}

TEST_F(AppPathsWindowTest, TheFolderFromTheCommandLineIsTakenAsTyped) {
  QUAVERLY_POSIX_ONLY("a command line that is not UTF-8");
  start();
  struct Case {
    std::string folder;
    QString shown;
  };
  // An existing folder, one that does not exist, and one whose bytes are not UTF-8. Where the
  // local encoding is UTF-8, the last cannot survive the trip through a QString, so the project
  // and the setting are compared as bytes and only the field as converted text.
  const Case cases[] = {
      {music.path(), QString::fromStdString(music.path())},
      {"/no/such/folder", "/no/such/folder"},
      {"/srv/caf\xE9 \xFF", QString::fromLocal8Bit("/srv/caf\xE9 \xFF")},  // not UTF-8
  };
  for (const Case& c : cases) {
    window->setSourceFolder(c.folder);
    EXPECT_EQ(project.sourceFolder, c.folder);
    EXPECT_EQ(setting("edit1"), c.folder);
    EXPECT_EQ(find<QLineEdit>("Edit1")->text(), c.shown);
  }
  // Even the folder that does not exist raises no message when it is set.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AppPathsWindowTest, TheWindowCarriesTheProgramIcon) {
  start();
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(32, 32).isNull());
  // The 32-pixel check would pass with a larger image scaled down; this one asks for the 256-pixel
  // size itself.
  EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

}  // namespace
}  // namespace quaverly::test
