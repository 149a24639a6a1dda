#pragma once
#include <functional>
#include <string>
#include <vector>

#include "project/SettingsStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quaverly {

struct ReleaseProject;

// Ties each stored control to its project field: every change of the control writes the
// field and has the settings store write its key; showFields() puts the fields back
// into the controls, as after loading the settings.
class FieldBindings {
public:
  explicit FieldBindings(ReleaseProject& project) : project_(project) {}

  void bindText(QLineEdit* edit, std::string& field, Setting setting);
  void bindText(QComboBox* box, std::string& field, Setting setting);
  // `rule` runs on every click, before the box's state is taken and stored, and again
  // whenever the fields are shown, so that a loaded state obeys it like a click.
  void bindSwitch(QCheckBox* box, bool& field, Setting setting,
                  std::function<void()> rule = nullptr);

  void showFields() const;

private:
  ReleaseProject& project_;
  std::vector<std::function<void()>> showers_;
};

}  // namespace quaverly
