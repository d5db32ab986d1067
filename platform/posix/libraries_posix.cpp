/*
 * Loads shared objects by path, with backslashes turned into slashes, binding every symbol at once
 * and keeping them local. An empty name or a null handle gives 0 or null without calling dlopen.
 */
#include <dlfcn.h>

#include "platform/libraries.h"
#include "platform/posix/posix_paths.h"

namespace cx::platform {

LibraryHandle loadLibrary(uview name) {
  if (name.empty()) return 0;
  return reinterpret_cast<LibraryHandle>(dlopen(nativePath(name).c_str(), RTLD_NOW | RTLD_LOCAL));
}

void freeLibrary(LibraryHandle h) {
  if (h) dlclose(reinterpret_cast<void*>(h));
}

void* librarySymbol(LibraryHandle h, uview name) {
  if (!h || name.empty()) return nullptr;
  return dlsym(reinterpret_cast<void*>(h), toUtf8(name).c_str());
}

}  // namespace cx::platform
