// Loading libraries of functions by name at run time: DLLs on Windows, shared objects natively.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace cx::platform {

using LibraryHandle = uintptr_t;  // 0: none

// Loads the library (one more reference when it is loaded already); 0 on failure.
LibraryHandle loadLibrary(uview name);
// Releases one reference.
void freeLibrary(LibraryHandle h);
// The exported function of that exact name; nullptr when there is none.
void* librarySymbol(LibraryHandle h, uview name);

}  // namespace cx::platform
