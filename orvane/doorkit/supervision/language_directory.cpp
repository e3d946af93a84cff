#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/supervision.h"

namespace orv {

Text LanguageDirectory() {
  int language = Drop().LanguageNumber();
  // A drop file from an older board may leave the number out of range.
  if (language < 1 || language > SystemConfigRecord::kLanguageCount) language = 1;
  return Config().LanguagePath(language);
}

}  // namespace orv
