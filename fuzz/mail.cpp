// Mail messages: MIME parts, quoted-printable bodies, encoded header words and address lists.
#include "fuzz/fuzz_support.h"
#include "net/mail_text.h"
#include "net/mime_reader.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  for (const net::MimePart& p : net::readMimeParts(bytes)) (void)p.isText();
  (void)net::decodeQuotedPrintable(bytes);
  (void)net::decodeHeaderWords(bytes);
  (void)net::parseAddressList(fuzz::textOf(data, size));
  return 0;
}
