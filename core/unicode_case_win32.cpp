// Case mapping through the system, so that the user's language decides (a Turkish user's "i"
// upper-cases to a dotted capital I). LCMAP_LINGUISTIC_CASING asks for the language's rules instead of
// the file system's; LCMAP_UPPERCASE / LCMAP_LOWERCASE never change the length of the text
// (https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-lcmapstringex).
#include <windows.h>

#include "core/unicode_case.h"

namespace cx {

static ustr mapCase(uview text, DWORD flag, char16_t (*fallback)(char16_t)) {
  ustr out(text);
  if (text.empty()) return out;
  const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flag | LCMAP_LINGUISTIC_CASING,
                              reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                              reinterpret_cast<LPWSTR>(out.data()), static_cast<int>(out.size()), nullptr, nullptr, 0);
  if (n == static_cast<int>(text.size())) return out;
  // The system refused (an unusual locale, an old system): the table still gives every letter.
  out.assign(text);
  for (char16_t& c : out) c = fallback(c);
  return out;
}

ustr toUpperUnicode(uview text) {
  return mapCase(text, LCMAP_UPPERCASE, unicode_case::simpleUpper);
}
ustr toLowerUnicode(uview text) {
  return mapCase(text, LCMAP_LOWERCASE, unicode_case::simpleLower);
}

}  // namespace cx
