#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "browser/browser_paths.h"
#include "platform/environment.h"
#include "platform/processes.h"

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

// Whether the host's process (its table as the layer shows it, at Z:\proc) was started with that
// argument and is not one of the browser's helpers (those carry a --type= argument). A process that
// has ended, even one not yet reaped, has no arguments left.
bool browserMainProcess(const std::string& pid, const std::string& argument) {
  std::ifstream in("Z:\\proc\\" + pid + "\\cmdline", std::ios::binary);
  const std::string args{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  bool named = false, helper = false;
  for (size_t at = 0; at < args.size();) {
    size_t end = args.find('\0', at);
    if (end == std::string::npos) end = args.size();
    const std::string_view arg(args.data() + at, end - at);
    named = named || arg == argument;
    helper = helper || arg.rfind("--type=", 0) == 0;
    at = end + 1;
  }
  return named && !helper;
}

std::vector<std::string> hostBrowserProcesses(const std::string& argument) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string pid = entry.cFileName;
    if (pid.find_first_not_of("0123456789") == std::string::npos && browserMainProcess(pid, argument))
      found.push_back(pid);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

}  // namespace

bool endHostBrowser(platform::Processes& processes, const std::string& argument, int waitMs) {
  if (!underWine() || argument.empty()) return true;
  std::vector<std::string> left = hostBrowserProcesses(argument);
  // The host's own program ends it: the layer has no call that reaches a host process.
  for (const std::string& pid : left)
    processes.start(u"/bin/kill -KILL " + fromUtf8(pid), platform::ssHidden, platform::StartWait::None);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!left.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::erase_if(left, [&](const std::string& pid) { return !browserMainProcess(pid, argument); });
  }
  return left.empty();
}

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
