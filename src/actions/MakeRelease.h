#pragma once

namespace quaverly {

class RunObserver;
struct ReleasePlan;
struct ReleaseProject;

// Plans the run (after offering to finish an interrupted one), asks "Are you sure you
// wish to continue?" and carries the plan out with its record. Asks through
// platform::MessageBoxA; throws IoError.
void makeRelease(ReleaseProject& project);

// For Make Release, before it plans (defined in FinishRelease.cpp): a record that cannot be used is
// reported and set aside; an interrupted run is offered for finishing ("Yes" finishes it with its
// recorded names and values). True when the question was asked, whatever the answer:
// Make Release then does nothing more. Throws IoError.
bool offerToFinishRelease(ReleaseProject& project);

// Carries out the plan: the NFO file, then in the plan's order each file's tags and its
// new name, then the playlist of every file under the name it has at the end. Asks
// nothing. A failure stops the run where it happens with an IoError naming the file
// and the step.
void runPlan(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer);

}  // namespace quaverly
