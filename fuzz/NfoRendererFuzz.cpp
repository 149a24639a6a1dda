// Any bytes as an NFO template, rendered over a small track table.
#include "FuzzSupport.h"
#include "actions/RenderNfo.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  static const bool ready = [] {
    platform::SetProgramPathForTesting(fuzz::scratchFolder() + "/quaverly");
    return true;
  }();
  (void)ready;

  fuzz::writeFile(fuzz::scratchFolder() + "/fuzz.qvt",
                  std::string(reinterpret_cast<const char*>(data), size));
  ReleaseProject project;
  project.templateName = "fuzz.qvt";
  project.sourceFolder = fuzz::scratchFolder();
  for (const char* number : {"01", "02"})
    project.tracks.append(
        {std::string(number) + ".mp3", number, "Artist %TRACK%", "Title %RELNOTES%", ""});
  project.nfo.releaseName = "%TRACK% %RELNOTES% %TRACKNAME%";
  size_t statusChanges = 0;
  project.onStatusChanged = [&] { ++statusChanges; };
  try {
    render(project);
  } catch (const IoError&) {
  }
  // Each body line gives one status change, and there are never more body lines than
  // bytes in the template, plus the empty line after a final marker.
  if (statusChanges > size + 1) fuzz::invariantBroken("more status lines than body lines");
  return 0;
}
