#include <windows.h>

#include <fstream>
#include <string>

#include "browser/browser_paths.h"
#include "platform/environment.h"

namespace cx::browser {

namespace {

// Wine's own entry points, present only there: the layer's version and the host path of a file.
FARPROC wineEntry(const char* module, const char* name) {
  HMODULE h = GetModuleHandleA(module);
  return h ? GetProcAddress(h, name) : nullptr;
}

bool underWine() { return wineEntry("ntdll.dll", "wine_get_version") != nullptr; }

// The host system's user is root: a browser of the host refuses its sandbox then.
bool hostUserIsRoot() {
  std::ifstream status("Z:\\proc\\self\\status");
  std::string key;
  long uid = -1;
  while (status >> key)
    if (key == "Uid:") return (status >> uid) && uid == 0;
  return false;
}

}  // namespace

std::vector<ustr> defaultBrowserCandidates(platform::Environment& env) {
  std::vector<ustr> list;
  const char16_t* const roots[] = {u"ProgramFiles(x86)", u"ProgramFiles", u"LocalAppData"};
  const char16_t* const exes[] = {u"\\Microsoft\\Edge\\Application\\msedge.exe",
                                  u"\\Google\\Chrome\\Application\\chrome.exe"};
  for (const char16_t* exe : exes) {
    for (const char16_t* root : roots) {
      const auto dir = env.get(root);
      if (dir && !dir->empty()) list.push_back(*dir + exe);
    }
  }
  return list;
}

bool hostSystemBrowser(uview executable) { return !executable.empty() && executable[0] == u'/' && underWine(); }

std::vector<std::string> systemBrowserArguments(bool hostBrowser) {
  if (!hostBrowser) return {};
  std::vector<std::string> args = {"--password-store=basic"};
  if (hostUserIsRoot()) args.push_back("--no-sandbox");
  return args;
}

bool headlessByDefault(platform::Environment&) { return false; }

std::string browserSidePath(uview scriptPath, bool hostBrowser) {
  if (!hostBrowser) return toUtf8(scriptPath);
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(wineEntry("kernel32.dll", "wine_get_unix_file_name")));
  if (!toUnix) return toUtf8(scriptPath);
  const std::wstring dos(scriptPath.begin(), scriptPath.end());
  char* unixPath = toUnix(dos.c_str());
  if (!unixPath) return toUtf8(scriptPath);
  std::string out(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return out;
}

}  // namespace cx::browser
