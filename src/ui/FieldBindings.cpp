/*
 * Connects controls to project fields in both directions. Each bind call adds a change handler,
 * which updates the field before the store is asked to write it, and a closure that showFields()
 * runs in binding order. The handlers hold references to the field and to this object, so both
 * must outlive the controls.
 */
#include "ui/FieldBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "project/ReleaseProject.h"
#include "ui/EventGuard.h"
#include "ui/SingleLine.h"
#include "ui/UiText.h"

namespace quaverly {

// Every stored text is one line of the settings file.
void FieldBindings::bindText(QLineEdit* edit, std::string& field, Setting setting) {
  // A validator that the caller set before binding stays in place.
  if (!edit->validator()) edit->setValidator(new SingleLine(edit));
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit, &field, setting] {
    guarded([&] {
      field = fromQt(edit->text());
      project_.settings.store(project_, setting);
    });
  });
  showers_.push_back([edit, &field] {
    // Without the blocker, showing a value would store it straight back.
    const QSignalBlocker quiet(edit);
    edit->setText(toQt(field));
  });
}

void FieldBindings::bindText(QComboBox* box, std::string& field, Setting setting) {
  if (!box->validator()) box->setValidator(new SingleLine(box));
  QObject::connect(box, &QComboBox::editTextChanged, box, [this, box, &field, setting] {
    guarded([&] {
      field = fromQt(box->currentText());
      project_.settings.store(project_, setting);
    });
  });
  showers_.push_back([box, &field] {
    const QSignalBlocker quiet(box);
    box->setEditText(toQt(field));
  });
}

void FieldBindings::bindSwitch(QCheckBox* box, bool& field, Setting setting,
                               std::function<void()> rule) {
  // clicked, unlike toggled, is not emitted by setChecked(), so a rule may change boxes without
  // re-entering this handler.
  QObject::connect(box, &QCheckBox::clicked, box, [this, box, &field, setting, rule] {
    guarded([&] {
      if (rule) rule();
      field = box->isChecked();
      project_.settings.store(project_, setting);
    });
  });
  showers_.push_back([box, &field, rule] {
    const QSignalBlocker quiet(box);
    box->setChecked(field);
    if (rule) rule();
  });
}

void FieldBindings::showFields() const {
  for (const auto& show : showers_) show();
}

}  // namespace quaverly
