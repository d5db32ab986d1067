/*
 * Removes the handled switches wherever they occur in the text, even inside longer words, then
 * trims the result and drops one leading slash.
 */
#include "host/switches.h"

namespace cx::host {

ustr parameterTextFromOptions(uview options) {
  ustr s(options);
  for (uview sw : {u"-HIDE", u"/HIDE", u"-NOSYSTRAY", u"/NOSYSTRAY", u"-NOSTOPKEY", u"/NOSTOPKEY", u"-UNATTENDED",
                   u"/UNATTENDED"})
    s = replaceAll(s, sw, u"");
  s = trim(s);
  if (!s.empty() && s[0] == u'/') s.erase(0, 1);
  return s;
}

}  // namespace cx::host
