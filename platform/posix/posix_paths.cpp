/*
 * Converts between script paths with backslashes and native UTF-8 paths with slashes, and builds
 * absolute paths from text alone.
 */
#include "platform/posix/posix_paths.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

namespace cx::platform {

std::string nativePath(uview p) {
  std::string s = toUtf8(p);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

// A relative path is joined to the working directory, then "." and ".." are folded, and ".." at
// the root stays at the root. Example: with the working directory /home/u, "a/../b/" gives
// "/home/u/b/", keeping its trailing slash.
std::string absoluteNativePath(uview p) {
  std::string s = nativePath(p);
  if (s.empty() || s[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) s = std::string(buf) + "/" + s;
  }
  // Fold "." and ".." the way a full-path service does, without touching the disk.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  if (out.empty()) out = "/";
  if (s.size() > 1 && s.back() == '/' && out != "/") out += "/";
  return out;
}

ustr reportedPath(const std::string& native) {
  ustr u = fromUtf8(native);
  for (auto& c : u)
    if (c == u'/') c = u'\\';
  return u;
}

}  // namespace cx::platform
