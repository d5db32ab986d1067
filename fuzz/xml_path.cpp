// XPath selection: the first line is the XPath, the rest the document.
#include "data/xml_select.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [xpath, xml] = fuzz::splitFirstLine(fuzz::bytesOf(data, size));
  (void)data::xmlSelect(xml, xpath);
  return 0;
}
