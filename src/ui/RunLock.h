#pragma once
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace quaverly {

// While it lives, every control of a window is disabled but those kept: a long action
// that lets the window handle events must not be edited under its feet. The controls
// that were enabled before are enabled again at the end, also when the action fails.
class RunLock {
public:
  RunLock(QWidget* window, std::initializer_list<QWidget*> keep);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

private:
  std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace quaverly
