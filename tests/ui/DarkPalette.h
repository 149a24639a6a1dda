/*
 * Fills a QPalette role by role, first with one colour for all states and then with a greyer text
 * for disabled widgets, and returns it by value, so applying it is left to the caller.
 */
#pragma once
#include <QColor>
#include <QPalette>
#include <initializer_list>
#include <utility>

namespace quaverly::test {

// A palette as dark desktop themes set it (the usual dark Fusion palette).
inline QPalette darkPalette() {
  QPalette dark;
  // A change to window or light moves four roles at once; Dark repeats base's 35 as a literal of
  // its own and would not follow.
  const QColor window(53, 53, 53), base(35, 35, 35), light(220, 220, 220);
  // setColor without a group writes the Active, Inactive and Disabled groups alike; roles not
  // listed, such as Link, keep their defaults.
  for (auto [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
           {QPalette::Window, window},
           {QPalette::WindowText, light},
           {QPalette::Base, base},
           {QPalette::AlternateBase, window},
           {QPalette::Text, light},
           {QPalette::Button, window},
           {QPalette::ButtonText, light},
           {QPalette::BrightText, Qt::red},
           {QPalette::Highlight, QColor(42, 130, 218)},
           {QPalette::HighlightedText, Qt::black},
           {QPalette::ToolTipBase, window},
           {QPalette::ToolTipText, light},
           {QPalette::PlaceholderText, QColor(127, 127, 127)},
           {QPalette::Light, QColor(80, 80, 80)},
           {QPalette::Midlight, QColor(66, 66, 66)},
           {QPalette::Mid, QColor(44, 44, 44)},
           {QPalette::Dark, QColor(35, 35, 35)},
           {QPalette::Shadow, QColor(20, 20, 20)}})
    dark.setColor(role, colour);
  // Must come after the loop above, which would otherwise overwrite the Disabled group: disabled
  // text ends at 127, active text stays at 220.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  return dark;
}

}  // namespace quaverly::test
