#include "platform/python_runtime.h"

namespace cx::platform {

// The shared runtime of Debian's Python 3 packages, newest first; the unversioned name last.
std::vector<ustr> pythonLibraryCandidates() {
  std::vector<ustr> names;
  for (int minor = 14; minor >= 6; --minor) names.push_back(u"libpython3." + toDecimal(int64_t(minor)) + u".so.1.0");
  names.push_back(u"libpython3.so");
  return names;
}

}  // namespace cx::platform
