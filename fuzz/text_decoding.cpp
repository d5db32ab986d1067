// Text-file decoding: the byte-order mark and each encoding.
#include "fuzz/fuzz_support.h"
#include "interp/script_text.h"
#include "system/file_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  size_t mark = 0;
  const system::TextEncoding e = system::encodingOfMark(bytes, &mark);
  // The mark length must stay within the input, or the substr below would throw.
  if (mark > bytes.size()) __builtin_trap();
  (void)system::joinLinesCrLf(system::decodeText(bytes.substr(mark), e));
  // Each encoding also decodes the full bytes, mark included, whatever the mark says.
  for (auto other : {system::TextEncoding::Ansi, system::TextEncoding::Utf8, system::TextEncoding::Utf16LE,
                     system::TextEncoding::Utf16BE})
    (void)system::decodeText(bytes, other);
  (void)interp::decodeScriptBytes(bytes);
  return 0;
}
