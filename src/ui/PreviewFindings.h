#pragma once
#include <QString>
#include <vector>

#include "naming/NamingCheck.h"

class QListWidget;

namespace quaverly {

// Marks the preview entries of the rows with a finding: a warning icon and colour,
// and the findings' messages as the entry's tooltip. Entry i shows row i + 1.
void markPreviewEntries(QListWidget* list, const std::vector<NamingFinding>& findings);

// One line: how many files Make Release would skip and how many would have tag values
// cut; empty when there is no finding.
QString findingsSummary(const std::vector<NamingFinding>& findings);

}  // namespace quaverly
