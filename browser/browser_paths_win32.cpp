#include "browser/browser_paths.h"
#include "platform/environment.h"

namespace cx::browser {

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

std::vector<std::string> systemBrowserArguments() { return {}; }

bool headlessByDefault(platform::Environment&) { return false; }

std::string browserSidePath(uview scriptPath) { return toUtf8(scriptPath); }

}  // namespace cx::browser
