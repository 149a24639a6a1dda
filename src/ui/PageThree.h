#pragma once
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "ui/Background.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quaverly {

class FieldBindings;
struct ReleasePlan;
struct ReleaseProject;
class TrackGrid;

// Page 3: the file-name pattern and clean-up switches, the preview, the NFO details
// and Make Release with its status line.
class PageThree : public PictureBackdrop {
public:
  // `grid` is page 2's track grid, which shows the cells that the tag would cut.
  PageThree(ReleaseProject& project, FieldBindings& bindings, TrackGrid& grid,
            std::function<void()> configureNfo, std::function<void()> previewNfo,
            QWidget* parent);
  ~PageThree() override;

  void setConfigureNfoVisible(bool visible);
  std::vector<QWidget*> tabOrder() const;

private:
  void placeControls();
  void showPreview(const ReleasePlan& plan);
  void showStatus();

  ReleaseProject& project_;
  TrackGrid& grid_;
  QComboBox* namePattern_;
  QCheckBox* switches_[6];  // c0 to c5
  QPushButton *preview_, *configureNfo_, *previewNfo_, *makeRelease_;
  QListWidget* previewList_;
  QLabel *findingsSummary_, *status_;
  QElapsedTimer sinceStatusRepaint_;
};

}  // namespace quaverly
