// The INI reader, and a change written back into the same bytes.
#include "fuzz/fuzz_support.h"
#include "system/ini_file.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [head, body] = fuzz::splitFirstLine(fuzz::bytesOf(data, size));
  auto ini = system::IniFile::parse(std::string(body));
  if (!ini) return 0;
  const ustr sectionKey = fromUtf8(head);
  const size_t eq = sectionKey.find(u'=');
  const ustr section = sectionKey.substr(0, eq), key = eq == ustr::npos ? u"k" : sectionKey.substr(eq + 1);
  (void)ini->read(section, key);
  ini->write(section, key, u"value");
  auto again = system::IniFile::parse(ini->bytes());
  if (!again) __builtin_trap();  // what we write reads back
  auto v = again->read(section, key);
  (void)v;
  return 0;
}
