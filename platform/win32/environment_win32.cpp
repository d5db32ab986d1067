// The process environment through the system's own block, which CreateProcess hands to children.
#include <windows.h>

#include <vector>

#include "platform/environment.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::U16;
using win32::W;

class WinEnvironment : public Environment {
 public:
  // A name with a NUL is never passed on: the system would read only its first part.
  std::optional<ustr> get(uview name) override {
    if (name.find(u'\0') != uview::npos) return std::nullopt;
    const ustr n(name);
    std::vector<wchar_t> buf(256);
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const DWORD len = GetEnvironmentVariableW(W(n), buf.data(), DWORD(buf.size()));
      if (len == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return ustr();
      }
      if (len < buf.size()) return U16(buf.data(), len);
      buf.resize(len + 1);
    }
  }
  bool set(uview name, uview value) override {
    if (name.find(u'\0') != uview::npos) return false;
    const ustr n(name), v(value);
    return SetEnvironmentVariableW(W(n), W(v)) != 0;
  }
};

}  // namespace

Environment& systemEnvironment() {
  static WinEnvironment environment;
  return environment;
}

}  // namespace cx::platform
