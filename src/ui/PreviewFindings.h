#pragma once
#include <QString>

#include "release/ReleasePlan.h"
#include "ui/PreviewList.h"

namespace quaverly {

// The marks of the preview entries of the rows with a finding: a stop for a finding that
// keeps Make Release from starting, else a warning, with the findings' messages; each
// entry whose file gets an ID3v2 tag is given the frames the run sets there. The
// findings about the release as a whole (a missing folder, a template that cannot be
// used) come first, each an entry of its own with its text, after `firstNote` when
// there is one; the rows' entries follow in order.
PreviewMarks previewMarks(const ReleasePlan& plan, const QString& firstNote = {});

// One line that says what the plan does differently from the table, counted from the
// plan: that Make Release cannot start, or how many files are left out, keep their old
// names, get no tag or have tag values cut; empty when there is nothing to say.
QString findingsSummary(const ReleasePlan& plan);

// The findings about the release as a whole (the folder, the template, the outputs)
// and every blocking one, one a line, for the summary's tooltip.
QString findingsDetails(const ReleasePlan& plan);

}  // namespace quaverly
