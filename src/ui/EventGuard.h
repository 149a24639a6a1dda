#pragma once
#include <exception>

namespace quaverly {

// Shows the standard error box for an error that ended an event handler.
void showErrorBox(const std::exception& error);

// Every event handler of the windows runs inside this guard: an error ends the user's
// current action where it arose, is shown once, and the window then works on. No
// exception may leave a Qt slot.
template <typename Action>
void guarded(Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

}  // namespace quaverly
