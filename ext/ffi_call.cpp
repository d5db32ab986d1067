#include "ext/ffi_call.h"

#include <ffi.h>

#include <stdexcept>

#include "platform/guarded_call.h"

namespace cx::ext {

int32_t callFunction(void* function, const std::vector<intptr_t>& arguments) {
  ffi_type* word = sizeof(intptr_t) == 8 ? &ffi_type_sint64 : &ffi_type_sint32;
  std::vector<ffi_type*> types(arguments.size(), word);
  std::vector<intptr_t> values = arguments;
  std::vector<void*> slots(values.size());
  for (size_t i = 0; i < values.size(); ++i) slots[i] = &values[i];
#if defined(_WIN32) && !defined(_WIN64)
  const ffi_abi abi = FFI_STDCALL;
#else
  const ffi_abi abi = FFI_DEFAULT_ABI;
#endif
  ffi_cif cif;
  if (ffi_prep_cif(&cif, abi, unsigned(types.size()), &ffi_type_sint32, types.data()) != FFI_OK)
    throw std::runtime_error("the call could not be prepared");
  ffi_arg result = 0;  // at least a register wide, as libffi requires for small results
  // A fault inside the function ends this call only; the caller reports it as the line's error.
  if (auto fault = platform::callGuarded([&] { ffi_call(&cif, FFI_FN(function), &result, slots.data()); }))
    throw std::runtime_error(toUtf8(*fault));
  return static_cast<int32_t>(result);
}

}  // namespace cx::ext
