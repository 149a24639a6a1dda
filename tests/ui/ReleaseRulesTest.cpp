// The release rules in the window: the SFV check of page 2, each row's audio in its
// tooltip, the summary under page 3's preview and the check after Make Release.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "WizardFixture.h"
#include "release/SfvFile.h"
#include "support/Mp3Bytes.h"
#include "support/MpegFrames.h"

namespace quaverly::test {
namespace {

class ReleaseRulesTest : public WizardFixture {
protected:
  // Two tracks of 1.2 s at 128 kbps.
  void writeTracks() {
    const FrameFormat k128 = {MpegVersion::mpeg1, 9, 1, false};
    music.write("a.mp3", frames(k128, 50) + id3Block("A", "A", "", "1990", "", 7));
    music.write("b.mp3", frames(k128, 50) + id3Block("B", "B", "", "1990", "", 7));
  }

  void openFolder() {
    start();
    type("Edit1", QString::fromStdString(music.path()));
    click("btnNext");
  }

  // Waits (painting meanwhile) for the label to show `text`, as the result comes from
  // another thread.
  QString awaitText(const char* label, const QString& text) const {
    auto* shown = find<QLabel>(label);
    for (int i = 0; i < 1000 && shown->text() != text; ++i) QTest::qWait(10);
    return shown->text();
  }
};

TEST_F(ReleaseRulesTest, PageTwoChecksTheFoldersSfvFileOfItsOwn) {
  writeTracks();
  writeSfv(music.path() + "/", "release.sfv", {"a.mp3", "b.mp3"});
  openFolder();
  EXPECT_EQ(awaitText("lSfvCheck", "SFV: 2 of 2 files match"), "SFV: 2 of 2 files match");

  music.write("b.mp3", "damaged");
  click("btnBack");
  click("btnNext");
  EXPECT_EQ(awaitText("lSfvCheck", "SFV: 1 of 2 files match; damaged: b.mp3"),
            "SFV: 1 of 2 files match; damaged: b.mp3");

  std::filesystem::remove(music.native("release.sfv"));
  click("btnPrepare");
  EXPECT_EQ(awaitText("lSfvCheck", ""), "");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReleaseRulesTest, TheAudioOfEachRowAndTheReleaseSummaryAndTheSfvOfTheRun) {
  writeTracks();
  writeSettings("cNFO=0\r\ncSFV=1\r\n");
  openFolder();
  click("btnNext");
  click("btnPreview");
  EXPECT_EQ(find<QLabel>("lReleaseSummary")->text(), "2 tracks, 0:02, 38 KB, 128 kbps CBR");
  const auto* grid = find<QTableWidget>("sg");
  EXPECT_EQ(grid->item(0, 0)->toolTip(), "a.mp3\n0:01, 128 kbps CBR, 48 kHz stereo");
  EXPECT_EQ(grid->item(0, 2)->toolTip(), "Artist");  // the file's cell alone tells its audio

  answer = platform::IDYES;
  click("btnMakeRelease");
  ASSERT_EQ(boxes.size(), 1u);  // the question alone
  EXPECT_EQ(project.statusText, "All Done.");
  // The fresh preview of the folder after the run sums it again beside the check.
  const QString afterRun = "2 tracks, 0:02, 38 KB, 128 kbps CBR; SFV: 2 of 2 files match";
  EXPECT_EQ(awaitText("lReleaseSummary", afterRun), afterRun);
  EXPECT_TRUE(music.exists("!.sfv"));
}

}  // namespace
}  // namespace quaverly::test
