// Any bytes as text: a file name from the disk, a tag field, a value from the settings.
// Padding gives exactly the width asked for and never cuts a character; Latin-1 text
// reads back as it was written.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzSupport.h"
#include "core/Latin1Text.h"
#include "core/TextUtil.h"
#include "core/Utf8Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  FuzzedDataProvider input(data, size);
  const int width = input.ConsumeIntegralInRange(-2, 200);
  const bool centred = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();
  const bool valid = isValidUtf8(text);

  std::string padded = text;
  (centred ? PadCentre : PadRight)(padded, " ", width);
  if (displayColumns(padded) != static_cast<size_t>(width < 0 ? 0 : width))
    fuzz::invariantBroken("a padded value does not take its width");
  if (valid && !isValidUtf8(padded)) fuzz::invariantBroken("padding cut a character");

  std::string lower = text, scratch;
  toLowerCase(lower, scratch);
  if (valid && !isValidUtf8(lower)) fuzz::invariantBroken("lower case broke a character");

  const Latin1Text latin1 = toLatin1(text);
  const Latin1Fit fit = fitLatin1(text, 30);
  const std::string fitted = toLatin1(fit.text).bytes;
  if (fitted.size() > 30) fuzz::invariantBroken("a fitted value is longer than its field");
  if (fitted != latin1.bytes.substr(0, 30))
    fuzz::invariantBroken("fitting does not keep the start of the Latin-1 text");

  const std::string shown = tagTextToUtf8(text);
  if (!isValidUtf8(shown)) fuzz::invariantBroken("a tag shows as invalid UTF-8");
  if (!isMultiByteUtf8(text) && toLatin1(shown).bytes != text)
    fuzz::invariantBroken("Latin-1 tag text does not read back as it was written");
  return 0;
}
