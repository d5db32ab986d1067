// The ANSI codec of the Windows builds: the system code page.
#include <windows.h>

#include "platform/platform.h"

namespace cx::platform {

std::string toAnsi(uview text) {
  if (text.empty()) return std::string();
  auto w = reinterpret_cast<const wchar_t*>(text.data());
  // A first call with no output buffer returns the length needed; a zero result from a failed
  // conversion yields an empty string rather than a negative size.
  int n = WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

ustr fromAnsi(std::string_view bytes) {
  if (bytes.empty()) return ustr();
  // Same two-pass sizing as toAnsi: measure, then convert into a buffer of exactly that many
  // UTF-16 units.
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  ustr out(size_t(n > 0 ? n : 0), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

}  // namespace cx::platform
