// The INI reader, and a change written back into the same bytes.
#include "fuzz/fuzz_support.h"
#include "system/ini_file.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [head, body] = fuzz::splitFirstLine(fuzz::bytesOf(data, size));
  auto ini = system::IniFile::parse(std::string(body));
  if (!ini) return 0;
  // Names a script can sensibly write and every encoding holds (an ANSI file cannot keep a character
  // outside its code page): printable ASCII without brackets and ";".
  ustr sectionKey;
  for (char16_t c : fromUtf8(head))
    if (c >= u' ' && c < 0x7F && c != u'[' && c != u']' && c != u';') sectionKey.push_back(c);
  const size_t eq = sectionKey.find(u'=');
  const ustr section = trim(sectionKey.substr(0, eq));
  const ustr key = eq == ustr::npos ? u"k" : trim(sectionKey.substr(eq + 1));
  if (section.empty() || key.empty() || key.find(u'=') != ustr::npos) return 0;
  (void)ini->read(section, key);
  ini->write(section, key, u"value");
  auto again = system::IniFile::parse(ini->bytes());
  if (!again) __builtin_trap();  // what we write reads back
  auto v = again->read(section, key);
  if (!v || *v != u"value") __builtin_trap();
  return 0;
}
