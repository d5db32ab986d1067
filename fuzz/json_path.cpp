// JSON paths: the first line is the path, the rest the document.
#include "data/json_path.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [path, json] = fuzz::splitFirstLine(fuzz::bytesOf(data, size));
  try {
    (void)data::jsonValueAt(json, path);
  } catch (const ScriptFault&) {
    // reported to the script
  }
  return 0;
}
