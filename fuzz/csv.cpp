// CSVFileToArray on a file holding the input.
#include "data/data_handlers.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The session is static, so handlers and run context are built once per process; each input
  // overwrites the one scratch file.
  static fuzz::Session s({data::csvHandlers()});
  const std::string path = fuzz::scratchFile(".csv", fuzz::bytesOf(data, size));
  s.call("cxCSVFileToArray", fromUtf8(path) + u",ARR");
  return 0;
}
