// Calling a function whose arguments are only known at run time: each argument a pointer-sized integer
// or a pointer, a 32-bit integer result. The 32-bit Windows build uses the standard convention of its
// DLLs (the callee removes the arguments); the others the platform's one convention.
#pragma once
#include <cstdint>
#include <vector>

namespace cx::ext {

// Arguments as the function receives them: integers, or addresses of buffers and slots. A processor
// fault inside the function is thrown as std::runtime_error with its description.
int32_t callFunction(void* function, const std::vector<intptr_t>& arguments);

}  // namespace cx::ext
