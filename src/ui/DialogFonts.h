#pragma once
#include <QFont>

namespace quaverly {

// The standard dialog font, 11 pixels high; a sans-serif of that size where the
// machine lacks the classic one.
QFont dialogFont();
// Bold page titles, 13 pixels high.
QFont titleFont();
// Headings: bold in the dialog size.
QFont headingFont();
// The fixed-pitch font of the release notes and their ruler, 11 pixels high.
QFont fixedPitchFont();

}  // namespace quaverly
