/*
 * Copies chosen fields into a fresh project; anything else keeps its default, so a newly rendered
 * field needs copying here.
 */
#include "ui/NfoInputs.h"

#include "project/ReleaseProject.h"

namespace quaverly {

std::shared_ptr<ReleaseProject> nfoInputs(const ReleaseProject& project) {
  auto inputs = std::make_shared<ReleaseProject>();
  inputs->templateName = project.templateName;
  inputs->sourceFolder = project.sourceFolder;
  inputs->nfo = project.nfo;
  inputs->tracks = project.tracks;
  return inputs;
}

}  // namespace quaverly
