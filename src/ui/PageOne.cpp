/*
 * Builds a page of controls at fixed pixel positions and ties its input boxes to fields of a
 * ReleaseProject. The constructor first creates the controls and then binds each input to its
 * field, so user input reaches the project through FieldBindings and not through code here. The
 * page itself keeps a const reference to the project, which must outlive it, and reads it when the
 * template list opens. A folder chosen in the picker goes into the folder box as text and so takes
 * the same path as typing. Code that touches the template box's entries blocks signals, because
 * its text may be something the list does not hold.
 */
#include "ui/PageOne.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/TextUtil.h"
#include "project/ReleaseProject.h"
#include "ui/DialogFonts.h"
#include "ui/EventGuard.h"
#include "ui/FieldBindings.h"
#include "ui/PageLayout.h"
#include "ui/PresetBox.h"
#include "ui/TemplateList.h"
#include "ui/UiText.h"

namespace quaverly {

namespace {

QLineEdit* makeEdit(QWidget* page, const char* name, int x, int y, int width) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, editHeight);
  return edit;
}

// The caller gets a plain QComboBox pointer. The page, as Qt parent, owns the box, as it does the
// other controls made here.
QComboBox* makeCombo(QWidget* page, const char* name, int x, int y, int width) {
  auto* box = new PresetBox(page);
  box->setObjectName(name);
  box->setGeometry(x, y, width, editHeight);
  return box;
}

// Callers whose caption needs another width resize the box afterwards.
QCheckBox* makeSwitch(QWidget* page, const char* name, const QString& caption, int x, int y) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(name);
  paintGreen(box);
  box->setGeometry(x, y, 140, 17);  // one width for all, so the green strips line up
  return box;
}

}  // namespace

PageOne::PageOne(ReleaseProject& project, FieldBindings& bindings,
                 std::function<void()> writeNfoRule, QWidget* parent)
    : PictureBackdrop(parent), project_(project) {
  // Has to come first: the control pointers have no value until it sets them, and everything below
  // uses them.
  placeControls();
  // Each entry's look is rendered when the list opens, over the project as it is then.
  templateName_->view()->installEventFilter(this);
  bindings.bindText(folder_, project.sourceFolder, Setting::sourceFolder);
  // Setting a box that is already checked changes nothing in Qt, so the rule does not set itself
  // off again.
  bindings.bindSwitch(renameFiles_, project.renameFiles, Setting::renameFiles,
                      // Renaming is not optional: a click that clears the box is undone.
                      [box = renameFiles_] { box->setChecked(true); });
  bindings.bindSwitch(writeId3_, project.writeId3, Setting::writeId3);
  bindings.bindSwitch(writeId3v2_, project.writeId3v2, Setting::writeId3v2);
  bindings.bindSwitch(tagUntagged_, project.tagUntagged, Setting::tagUntagged);
  bindings.bindSwitch(createPlaylist_, project.createPlaylist, Setting::createPlaylist);
  bindings.bindText(playlistName_, project.playlistName, Setting::playlistName);
  bindings.bindSwitch(createSfv_, project.createSfv, Setting::createSfv);
  bindings.bindText(sfvName_, project.sfvName, Setting::sfvName);
  bindings.bindSwitch(writeNfo_, project.writeNfo, Setting::writeNfo, std::move(writeNfoRule));
  bindings.bindText(templateName_, project.templateName, Setting::templateName);
  bindings.bindText(defaultArtist_, project.defaultArtist, Setting::defaultArtist);
  bindings.bindText(defaultTitle_, project.defaultTitle, Setting::defaultTitle);
  bindings.bindText(groupId_, project.naming.groupId, Setting::groupId);
  bindings.bindText(id3Year_, project.id3Year, Setting::id3Year);
  bindings.bindText(id3Comment_, project.id3Comment, Setting::id3Comment);
  connect(browse_, &QPushButton::clicked, this, [this] { guarded([&] { browse(); }); });
}

// Each labelBefore comes after its control is placed, since the label's position is taken from
// where the control begins. The access keys ("&") differ across the page; if two controls shared
// one, Qt would only move the focus between them. A new caption needs a letter still free.
void PageOne::placeControls() {
  const QFont heading = headingFont();
  placeLabel(this, "Welcome to Quaverly. This wizard will help you creating your mp3-releases. ",
             16, 12, titleFont());

  auto* where = placeLabel(this, "&Where are the MP3 files located?", 16, 42, heading);
  folder_ = makeEdit(this, "Edit1", 24, 58, 338);
  // This label stands above its box, not left of it, so it is placed by hand and tied to the box
  // here instead of through labelBefore.
  nameBy(where, folder_);
  browse_ = new QPushButton("Brow&se...", this);
  browse_->setObjectName("btnBrowse");
  browse_->setGeometry(368, 57, 75, 23);
  // In a dialog, Qt makes push buttons auto-default, and Enter in a text box could then open the
  // folder picker.
  browse_->setAutoDefault(false);
  placeLabel(this, "This folder must contain all the mp3 files that you want to release.", 24, 83,
             dialogFont());

  placeLabel(this, "What should the quaverly do for you?", 16, 108, heading);
  renameFiles_ = makeSwitch(this, "jj", "&Rename files", 24, 126);
  writeId3_ = makeSwitch(this, "cID3", "Write &ID3 tags", 24, 147);
  // Beside Write ID3 tags, whose run they change.
  writeId3v2_ = makeSwitch(this, "cID3v2", "Update ID3v&2 tags too", 176, 147);
  writeId3v2_->setAccessibleName("Update ID3v2 tags too");
  writeId3v2_->setToolTip(
      "Also set title, artist, album, track, year and comment in the ID3v2 tag that players "
      "show first; pictures and every other frame are kept.");
  // From x = 176, a width of 156 ends at 332, 8 pixels before the next box at 340.
  writeId3v2_->resize(156, writeId3v2_->height());
  tagUntagged_ = makeSwitch(this, "cTagNew", "Gi&ve untagged files tags", 340, 147);
  tagUntagged_->setAccessibleName("Give untagged files tags");
  tagUntagged_->setToolTip(
      "Files without any tag get an ID3v1 tag (and an ID3v2 tag with the "
      "box on the left); otherwise they are left as they are.");
  tagUntagged_->resize(166, tagUntagged_->height());
  createPlaylist_ = makeSwitch(this, "cM3U", "Create &M3U Playlist", 24, 168);
  playlistName_ = makeEdit(this, "eM3U", 266, 166, 150);
  labelBefore(playlistName_, "m3u-fi&lename:");
  // Beside the playlist pair, the other list of the tracks that Make Release writes.
  createSfv_ = makeSwitch(this, "cSFV", "Create SFV file", 430, 168);
  // Ends at 430 + 104 = 534, which leaves 72 pixels for the label that ends at 606, where the name
  // box begins.
  createSfv_->resize(104, createSfv_->height());
  createSfv_->setToolTip(
      "Write a CRC-32 of every track into an SFV file after the tags and names, so that "
      "whoever receives the release can prove it whole.");
  sfvName_ = makeEdit(this, "eSfvName", 606, 166, 84);
  labelBefore(sfvName_, "chec&ksums:");
  writeNfo_ = makeSwitch(this, "cNFO", "Write N&FO file", 24, 189);
  templateName_ = makeCombo(this, "eNfo", 266, 210, 150);
  labelBefore(templateName_, "Special formatted so&urce nfo:");

  placeLabel(this, "Default Release Information", 16, 242, heading);
  placeLabel(this,
             "The following information will be used as default values when editing the "
             "filenames.",
             24, 258, dialogFont());
  defaultArtist_ = makeEdit(this, "Edit2", 112, 276, 270);
  labelBefore(defaultArtist_, "Default Ar&tist:");
  defaultTitle_ = makeEdit(this, "Edit3", 112, 299, 270);
  labelBefore(defaultTitle_, "Default Titl&e:");
  groupId_ = makeCombo(this, "Edit4", 112, 322, 75);
  // Added before the constructor binds the box: an empty QComboBox can take its first new item as
  // its text, which after binding could replace the stored group.
  groupId_->addItems({"kv98", "wrx", "wrxtop", "zq", "zqtop", "ober"});
  labelBefore(groupId_, "&Group-ID:");
  id3Year_ = makeEdit(this, "eYear", 322, 322, 60);
  labelBefore(id3Year_, "ID3 &Year:");
  id3Comment_ = makeEdit(this, "eComment", 112, 343, 270);
  labelBefore(id3Comment_, "ID3 C&omment:");
}

// The Show event is not consumed here; whether it goes on to the list is left to the base class.
bool PageOne::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched == templateName_->view())
    guarded([&] { showTemplateTips(); });
  return PictureBackdrop::eventFilter(watched, event);
}

// Makes the tooltips of all entries anew at each opening, so the cost grows with the number of
// templates.
void PageOne::showTemplateTips() {
  // A change of the box's current entry makes the box show that entry's text, which
  // would replace the template typed or chosen before; a tooltip is read when shown,
  // so the list needs no word of the change.
  const QSignalBlocker quiet(templateName_->model());
  for (int i = 0; i < templateName_->count(); ++i)
    templateName_->setItemData(i, templateTip(project_, fromQt(templateName_->itemText(i))),
                               Qt::ToolTipRole);
}

// A control added to the page must be listed here too, or it is missing from the order the caller
// receives.
std::vector<QWidget*> PageOne::tabOrder() const {
  // As the page reads: down the left column, each box before the one to its right.
  return {folder_,         browse_,       renameFiles_, writeId3_, writeId3v2_, tagUntagged_,
          createPlaylist_, playlistName_, createSfv_,   sfvName_,  writeNfo_,   templateName_,
          defaultArtist_,  defaultTitle_, groupId_,     id3Year_,  id3Comment_};
}

void PageOne::setFolder(const QString& folder) {
  folder_->setText(folder);  // the box's change stores the field, as typing does
}

void PageOne::browse() {
  // The picker starts at the folder typed, or at the nearest part of it that exists.
  QString start = toQt(RemoveTrailingBackslash(fromQt(folder_->text())));
  // QFileInfo splits paths at "/", so the steps up to the parent below need this form.
  start.replace('\\', '/');
  // Goes up one folder at a time: if only C:/Music exists, C:/Music/New/CD1 becomes C:/Music/New
  // and then C:/Music, where the picker opens. A root is its own parent, so a missing drive yields
  // an empty string, which ends the loop.
  while (!start.isEmpty() && !QFileInfo(start).isDir()) {
    const QString parent = QFileInfo(start).path();
    start = parent == start ? QString() : parent;
  }
  // A bare name such as "abc" that does not exist has the parent ".", the program's working
  // directory; the home folder is used instead.
  if (start.isEmpty() || start == ".") start = QDir::homePath();
  QFileDialog dialog(this, "Where are the MP3 files located?", start);
  dialog.setObjectName("folderDialog");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Cancelling leaves the folder box, and so the project's folder, as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  setFolder(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

bool PageOne::writeNfoChecked() const {
  return writeNfo_->isChecked();
}

// The text is read before clear() empties the box and put back after addItems, which may have made
// the first name the text. With signals blocked, listeners of the box see none of these steps. The
// text is kept even if it is not among the names, so the current index may point to a different
// entry: read the text, not the index.
void PageOne::setTemplateItems(const QStringList& names) {
  const QSignalBlocker quiet(templateName_);
  const QString text = templateName_->currentText();
  templateName_->clear();
  templateName_->addItems(names);
  templateName_->setEditText(text);
}

}  // namespace quaverly
