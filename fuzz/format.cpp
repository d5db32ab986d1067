// The Format command: format text, value, result variable.
#include "fuzz/fuzz_support.h"

using namespace cx;
namespace cx::vars {
std::span<const interp::HandlerEntry> formatHandlers();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Session s({vars::formatHandlers()});
  s.call("cxFormat", fuzz::textOf(data, size) + u",R");
  return 0;
}
