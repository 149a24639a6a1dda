#include "actions/RenderNfo.h"

#include <functional>
#include <optional>
#include <string>

#include "actions/PlanRelease.h"
#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/TemplateSettings.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr const char* kScratchName = "tmp";

NfoSource sourceOf(const ReleaseProject& project) {
  return {project.templateName, project.nfo, project.tracks, project.keepingAlive()};
}

// The audio values of the plan, or of a plan made now when none is given; nothing for a
// template that does not name them.
std::optional<AudioValues> audioValues(const ReleaseProject& project, const LoadedTemplate& loaded,
                                       const ReleasePlan* plan, std::optional<ReleasePlan>& made) {
  if (!loaded.namesAudio) return std::nullopt;
  if (!plan) plan = &made.emplace(planRelease(project));
  return AudioValues{plan, summarize(*plan)};
}

NfoRendering renderWithPlan(const ReleaseProject& project, const ReleasePlan* plan, bool withCuts,
                            int* lines) {
  LoadedTemplate loaded = loadTemplate(templatePathOf(project.templateName), project.templateName);
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, plan, made);
  NfoRendering rendering;
  std::function<void(int)> onBodyLine;
  if (lines) onBodyLine = [lines](int lineNumber) { *lines = lineNumber; };
  rendering.text = nfoText(sourceOf(project), loaded, onBodyLine,
                           withCuts ? &rendering.cuts : nullptr, audio ? &*audio : nullptr);
  return rendering;
}

}  // namespace

std::string renderText(const ReleaseProject& project, int* lines) {
  return renderWithPlan(project, nullptr, false, lines).text;
}

std::string renderText(const ReleaseProject& project, const ReleasePlan& plan, int* lines) {
  return renderWithPlan(project, &plan, false, lines).text;
}

NfoRendering renderWithCuts(const ReleaseProject& project) {
  return renderWithPlan(project, nullptr, true, nullptr);
}

void keepScratchCopy(const ReleaseProject& project) {
  // The scratch copy is still kept beside the settings, but nothing relies on it: the
  // settings come from the template itself, so a failed copy cannot mix two templates.
  // Nor does a settings folder that cannot be made stop the run.
  const std::string scratchFolder = SettingsDirectory();
  try {
    if (!DirectoryExists(scratchFolder)) CreateSettingsFolder(scratchFolder);
  } catch (const IoError&) {
  }
  CopyFileOver(templatePathOf(project.templateName), scratchFolder + kScratchName, false);
}

void render(ReleaseProject& project) {
  const std::string templatePath = templatePathOf(project.templateName);
  keepScratchCopy(project);

  LoadedTemplate loaded = loadTemplate(templatePath, project.templateName);
  // The NFO file is written beside its place and put there once whole: a template
  // without a marker, or a full disk, leaves an old NFO file as it was.
  TextFileWriter nfo(AddTrailingBackslash(project.sourceFolder) + loaded.settings.output);
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, nullptr, made);
  const std::string text = nfoText(
      sourceOf(project), loaded,
      [&project](int lineNumber) {
        project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
      },
      nullptr, audio ? &*audio : nullptr);
  nfo.writeText(text);
  nfo.close();
}

}  // namespace quaverly
