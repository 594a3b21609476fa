// The app's version, the only code that sees the build's version number: the
// build defines it for this file alone, so a new version recompiles nothing else.
#include "app/model/AppModel.h"

namespace harkwell {

std::string AppModel::appVersion() {
#ifdef HARKWELL_VERSION
    static const std::string version = std::string(HARKWELL_VERSION).empty() ? "dev" : HARKWELL_VERSION;
#else
    static const std::string version = "dev";
#endif
    return version;
}

}  // namespace harkwell
