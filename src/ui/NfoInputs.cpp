/*
 * Copies four fields out of a project and later moves them into a new one.
 */
#include "ui/NfoInputs.h"

#include "project/ReleaseProject.h"

namespace quaverly {

NfoInputs nfoInputs(const ReleaseProject& project) {
  return {project.templateName, project.sourceFolder, project.nfo, project.tracks};
}

std::unique_ptr<ReleaseProject> renderedProject(NfoInputs inputs) {
  static const ReleaseProject blank;
  // Copying leaves `blank` untouched for later calls; fields not set below keep its values.
  auto project = std::make_unique<ReleaseProject>(blank);
  project->templateName = std::move(inputs.templateName);
  project->sourceFolder = std::move(inputs.sourceFolder);
  project->nfo = std::move(inputs.nfo);
  project->tracks = std::move(inputs.tracks);
  return project;
}

}  // namespace quaverly
