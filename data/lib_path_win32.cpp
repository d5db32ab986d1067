#include "data/lib_path.h"

namespace cx::data {

// SQLite and libzip both take UTF-8 file names on Windows and widen them themselves.
std::string libraryPath(uview scriptPath) { return toUtf8(scriptPath); }

}  // namespace cx::data
