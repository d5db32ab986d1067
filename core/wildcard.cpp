#include "core/wildcard.h"

namespace cx {

static bool matchFrom(uview m, size_t mi, uview n, size_t ni) {
  // Iterative matching with one back-tracking point for the last "*" seen.
  size_t starM = uview::npos, starN = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == u'?' || asciiUpper(m[mi]) == asciiUpper(n[ni]))) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == u'*') {
      starM = mi++;
      starN = ni;
    } else if (starM != uview::npos) {
      mi = starM + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == u'*') ++mi;
  return mi == m.size();
}

bool maskMatches(uview mask, uview name) {
  if (matchFrom(mask, 0, name, 0)) return true;
  // "*.*" and "name.*" also match names without a dot, as the Windows search does.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == u".*" && name.find(u'.') == uview::npos)
    return matchFrom(mask.substr(0, mask.size() - 2), 0, name, 0);
  return false;
}

}  // namespace cx
