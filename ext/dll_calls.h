// DLL calls: the process-wide list of loaded libraries and the call of one exported function with
// integer, string-buffer and by-reference arguments.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "platform/libraries.h"

namespace cx::interp {
class RunContext;
}

namespace cx::ext {

// The libraries LibLoad and the imports folder loaded, with the function to call when the script is
// stopped (empty for LibLoad). One entry per reference taken.
struct LoadedLibrary {
  platform::LibraryHandle handle = 0;
  ustr terminate;
};
std::vector<LoadedLibrary>& loadedLibraries();

// LibFunc/LibFuncW: dll (a handle or a name), function, result variable, and the arguments as written.
void callLibraryFunction(interp::RunContext& ctx, uview dll, uview function, uview resultVar,
                         const std::vector<ustr>& arguments, bool wide);
// The same with a library handle already known (imported commands).
void callLibraryFunction(interp::RunContext& ctx, platform::LibraryHandle lib, uview function, uview resultVar,
                         const std::vector<ustr>& arguments, bool wide);

// The stop key: calls each terminate function the list names, then empties the list.
void callTerminateFunctions();

// Buffers get this many characters when the script sets no size.
inline constexpr int kDefaultBufferSize = 9999;

}  // namespace cx::ext
