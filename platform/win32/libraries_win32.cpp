/*
 * Opens and closes dynamic libraries and finds their exports by name. An empty name or zero handle
 * returns zero or null without calling the system, and freeing a zero handle does nothing.
 */
#include <windows.h>

#include "platform/libraries.h"

namespace cx::platform {

LibraryHandle loadLibrary(uview name) {
  if (name.empty()) return 0;
  const std::wstring n(name.begin(), name.end());
  return reinterpret_cast<LibraryHandle>(LoadLibraryW(n.c_str()));
}

void freeLibrary(LibraryHandle h) {
  if (h) FreeLibrary(reinterpret_cast<HMODULE>(h));
}

void* librarySymbol(LibraryHandle h, uview name) {
  if (!h || name.empty()) return nullptr;
  const std::string ascii = toUtf8(name);  // export names are bytes
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(h), ascii.c_str()));
}

}  // namespace cx::platform
