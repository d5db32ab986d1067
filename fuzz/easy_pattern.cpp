// The easy-pattern translator.
#include "fuzz/fuzz_support.h"
#include "vars/easyPattern.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vars::EasyPatternResult r = vars::translateEasyPattern(fuzz::textOf(data, size));
  if (!r.ok() && r.errorPos == 0) __builtin_trap();  // every failure says where
  return 0;
}
