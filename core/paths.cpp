#include "core/paths.h"

namespace cx {

bool isPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

static size_t lastDelimiter(uview path) {
  for (size_t i = path.size(); i > 0; --i) {
    char16_t c = path[i - 1];
    if (isPathSeparator(c) || c == u':') return i - 1;
  }
  return uview::npos;
}

ustr extractFilePath(uview path) {
  size_t d = lastDelimiter(path);
  return d == uview::npos ? ustr() : ustr(path.substr(0, d + 1));
}

ustr extractFileDir(uview path) {
  size_t d = lastDelimiter(path);
  if (d == uview::npos) return ustr();
  // Keep the separator of a root: "\x" -> "\", "C:\x" -> "C:\".
  if (d > 0 && isPathSeparator(path[d]) && !isPathSeparator(path[d - 1]) && path[d - 1] != u':')
    return ustr(path.substr(0, d));
  if (d == 0 && isPathSeparator(path[0])) return ustr(path.substr(0, 1));
  return ustr(path.substr(0, d + 1));
}

ustr extractFileName(uview path) {
  size_t d = lastDelimiter(path);
  return ustr(d == uview::npos ? path : path.substr(d + 1));
}

ustr extractFileExt(uview path) {
  for (size_t i = path.size(); i > 0; --i) {
    char16_t c = path[i - 1];
    if (c == u'.') return ustr(path.substr(i - 1));
    if (isPathSeparator(c) || c == u':') break;
  }
  return ustr();
}

ustr changeFileExt(uview path, uview ext) {
  ustr oldExt = extractFileExt(path);
  return ustr(path.substr(0, path.size() - oldExt.size())) + ustr(ext);
}

ustr joinPath(uview folder, uview name) {
  if (folder.empty()) return ustr(name);
  ustr out(folder);
  if (!isPathSeparator(out.back())) out.push_back(u'\\');
  size_t i = 0;
  while (i < name.size() && isPathSeparator(name[i])) ++i;
  out.append(name.substr(i));
  return out;
}

}  // namespace cx
