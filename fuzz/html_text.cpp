// The HTML viewer's text rendering on the input as a document.
#include "dialogs/html_text.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)dialogs::htmlToText(fuzz::textOf(data, size));
  return 0;
}
