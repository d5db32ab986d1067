/*
 * Gives the libraries the script's path made absolute, in native form.
 */
#include "data/lib_path.h"
#include "platform/posix/posix_paths.h"

namespace cx::data {

std::string libraryPath(uview scriptPath) { return platform::absoluteNativePath(scriptPath); }

}  // namespace cx::data
