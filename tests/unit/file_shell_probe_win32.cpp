#include <windows.h>

#include "file_shell_probe.h"

namespace cx::test {

bool shellIsWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace cx::test
