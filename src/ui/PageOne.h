#pragma once
#include <functional>
#include <vector>

#include "ui/PictureBackdrop.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quaverly {

class FieldBindings;
struct ReleaseProject;

// Page 1: the folder, what Make Release does, the NFO template and the default
// release information.
class PageOne : public PictureBackdrop {
public:
  // `writeNfoRule` runs whenever "Write NFO file" changes, also when the fields are shown.
  PageOne(ReleaseProject& project, FieldBindings& bindings, std::function<void()> writeNfoRule,
          QWidget* parent);

  bool writeNfoChecked() const;
  // Puts `folder` into the folder box as if it had been typed there.
  void setFolder(const QString& folder);
  QLineEdit* folderBox() const { return folder_; }
  // Makes `names` the items of the template box; its text stays as it was.
  void setTemplateItems(const QStringList& names);

  // The page's controls in keyboard order.
  std::vector<QWidget*> tabOrder() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void placeControls();
  void showTemplateTips();

  const ReleaseProject& project_;
  void browse();

  QLineEdit *folder_, *playlistName_, *sfvName_, *defaultArtist_, *defaultTitle_, *id3Year_,
      *id3Comment_;
  QCheckBox *renameFiles_, *writeId3_, *writeId3v2_, *tagUntagged_, *createPlaylist_, *createSfv_,
      *writeNfo_;
  QComboBox *templateName_, *groupId_;
  QPushButton* browse_;
};

}  // namespace quaverly
