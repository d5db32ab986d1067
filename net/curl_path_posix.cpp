/*
 * Turns a path into the native form that libcurl opens on POSIX systems.
 */
#include "net/transfer.h"
#include "platform/posix/posix_paths.h"

namespace cx::net {

std::string curlPath(uview path) { return platform::nativePath(path); }

}  // namespace cx::net
