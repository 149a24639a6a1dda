#pragma once
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <string>

class QLabel;

namespace quaverly {

class LatestOnlyWorker;
class NfoTextView;
struct NfoScreen;
struct ReleaseProject;

// The window `nfoPreview`: the NFO that Make Release would write, shown as it stands
// while the user edits what it is made of. It writes nothing; an error of the renderer
// is shown in the window in place of the text.
class NfoPreviewWindow : public QWidget {
public:
  NfoPreviewWindow(const ReleaseProject& project, QWidget* parent);
  ~NfoPreviewWindow() override;

  // Something the NFO is made of may have changed: the window renders again once the
  // changes pause for a moment.
  void scheduleRefresh();
  // Renders the NFO as the project stands now, off the window's thread, and shows it
  // when done; a refresh asked for meanwhile follows at once after it, and only the
  // latest is shown.
  void refresh();
  bool isRefreshing() const;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void watchTemplate();
  void showNfo(const NfoScreen& screen);
  void showError(const NfoScreen& screen);

  const ReleaseProject& project_;
  NfoTextView* text_;
  QLabel *error_, *status_;
  QTimer refreshTimer_;
  // The template on disk: an edit or a removal there shows without a keystroke here.
  QFileSystemWatcher templateWatcher_;
  // One rendering at a time; the window waits for it before it goes.
  LatestOnlyWorker* renderer_;
  std::string shownNfo_;  // the bytes on the screen, so that an unchanged NFO is kept as it is
  bool showingNfo_ = false;
};

}  // namespace quaverly
