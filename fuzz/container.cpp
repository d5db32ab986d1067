// The script container's block reader and the option block.
#include "fuzz/fuzz_support.h"
#include "host/ExeMod.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "host/switches.h"
#include "interp/script_text.h"

using namespace cx;

// Treats the input as a complete container image, reaching each block the way the runtime finds
// it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image(fuzz::bytesOf(data, size));
  // The script block goes through the stored-script cipher and the line reader.
  if (auto script = host::findBlock(image, host::kBlockScript)) (void)interp::linesFromBytes(host::cipherStoredScript(*script));
  if (auto options = host::findBlock(image, host::kBlockCommandLine)) {
    const ustr text = host::decodeOptionBlock(*options);
    (void)host::parameterTextFromOptions(text);
  }
  (void)host::decodeOptionBlock(image);
  return 0;
}
