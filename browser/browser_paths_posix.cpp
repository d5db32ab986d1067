/*
 * Finds a browser on PATH, adds the arguments it needs, and chooses headless mode when no display
 * is set. Running natively, a browser never belongs to a host system, so the host-browser answers
 * here are fixed.
 */
#include <unistd.h>

#include <filesystem>

#include "browser/browser_paths.h"
#include "platform/environment.h"
#include "platform/posix/posix_paths.h"

namespace cx::browser {

std::vector<ustr> defaultBrowserCandidates(platform::Environment& env) {
  std::vector<ustr> found;
  // When PATH is not set, /usr/bin and /bin are searched.
  const ustr path = env.get(u"PATH").value_or(u"/usr/bin:/bin");
  for (const char* name : {"chromium", "google-chrome", "chromium-browser", "google-chrome-stable", "microsoft-edge"}) {
    size_t start = 0;
    // The <= visits the last entry after the final colon. Once end reaches the size, start becomes
    // size + 1 and the loop stops. For "/a::/b" the entries are "/a", "" (skipped) and "/b".
    while (start <= path.size()) {
      size_t end = path.find(u':', start);
      if (end == ustr::npos) end = path.size();
      const std::string dir = toUtf8(uview(path).substr(start, end - start));
      start = end + 1;
      if (dir.empty()) continue;
      const std::string candidate = dir + "/" + name;
      // The first directory holding an executable of that name wins, so each name adds at most one
      // path, in the order of the name list.
      if (::access(candidate.c_str(), X_OK) == 0) {
        found.push_back(fromUtf8(candidate));
        break;
      }
    }
  }
  return found;
}

bool hostSystemBrowser(uview) { return false; }

std::vector<std::string> systemBrowserArguments(bool) {
  std::vector<std::string> args = {"--password-store=basic"};
  // The browser refuses to start its sandbox as root (containers, CI machines); only then is it
  // started without one.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  return args;
}

bool headlessByDefault(platform::Environment& env) {
  const auto display = env.get(u"DISPLAY");
  const auto wayland = env.get(u"WAYLAND_DISPLAY");
  // Headless only when DISPLAY and WAYLAND_DISPLAY are both unset or empty.
  return !(display && !display->empty()) && !(wayland && !wayland->empty());
}

std::string browserSidePath(uview scriptPath, bool) { return platform::absoluteNativePath(scriptPath); }

// Natively the browser's own process id ends it.
bool endHostBrowser(platform::Processes&, const std::string&, int) { return true; }

}  // namespace cx::browser
