// python27.dll when it is on the search path; otherwise the Python 3 installations registered the way
// the Python launcher finds them (PythonCore keys of the user and the machine, newest version first).
#include <windows.h>

#include <algorithm>

#include "platform/python_runtime.h"

namespace cx::platform {

namespace {

struct Installed {
  int minor = 0;
  ustr dll;
};

void collect(HKEY root, REGSAM view, std::vector<Installed>& out) {
  HKEY core = nullptr;
  if (RegOpenKeyExW(root, L"Software\\Python\\PythonCore", 0, KEY_READ | view, &core) != ERROR_SUCCESS) return;
  wchar_t name[64];
  for (DWORD i = 0;; ++i) {
    DWORD len = 64;
    if (RegEnumKeyExW(core, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // "3.11", "3.12-32" and the like.
    if (name[0] != L'3' || name[1] != L'.') continue;
    const int minor = _wtoi(name + 2);
    std::wstring sub = std::wstring(name) + L"\\InstallPath";
    wchar_t path[MAX_PATH];
    DWORD size = sizeof path;
    if (RegGetValueW(core, sub.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS) continue;
    std::wstring dll(path);
    if (!dll.empty() && dll.back() != L'\\') dll += L'\\';
    dll += L"python3" + std::to_wstring(minor) + L".dll";
    out.push_back({minor, ustr(dll.begin(), dll.end())});
  }
  RegCloseKey(core);
}

}  // namespace

std::vector<ustr> pythonLibraryCandidates() {
  std::vector<Installed> found;
  collect(HKEY_CURRENT_USER, 0, found);
  collect(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, found);
  collect(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, found);
  std::stable_sort(found.begin(), found.end(), [](const Installed& a, const Installed& b) { return a.minor > b.minor; });
  std::vector<ustr> names{u"python27.dll"};
  for (auto& f : found) names.push_back(f.dll);
  names.push_back(u"python3.dll");
  return names;
}

}  // namespace cx::platform
