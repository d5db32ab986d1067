#include "core/secret_mask.h"

namespace cx {

namespace {

bool keyEndsAt(uview text, size_t eq, uview key) {
  size_t end = eq;
  while (end > 0 && text[end - 1] == u' ') --end;
  if (end < key.size()) return false;
  const size_t start = end - key.size();
  if (!equalsNoCaseAscii(text.substr(start, key.size()), key)) return false;
  // The key must be a whole word: "Pwd" but not "OldPwd".
  return start == 0 || !((text[start - 1] >= u'A' && text[start - 1] <= u'Z') ||
                         (text[start - 1] >= u'a' && text[start - 1] <= u'z'));
}

// Replaces the parameter number index (0-based, commas between) of the text after ">".
ustr maskParam(uview line, size_t gt, int index) {
  size_t start = gt + 1;
  for (int i = 0; i < index; ++i) {
    start = line.find(u',', start);
    if (start == uview::npos) return ustr(line);
    ++start;
  }
  size_t end = line.find(u',', start);
  if (end == uview::npos) end = line.size();
  return ustr(line.substr(0, start)) + ustr(kMasked) + ustr(line.substr(end));
}

}  // namespace

ustr maskConnectionSecrets(uview text) {
  if (text.find(u'=') == uview::npos) return ustr(text);
  ustr out;
  size_t from = 0;
  for (size_t eq = text.find(u'='); eq != uview::npos; eq = text.find(u'=', eq + 1)) {
    if (!keyEndsAt(text, eq, u"password") && !keyEndsAt(text, eq, u"pwd")) continue;
    size_t end = text.find_first_of(u";,", eq + 1);
    if (end == uview::npos) end = text.size();
    out += text.substr(from, eq + 1 - from);
    out += kMasked;
    from = end;
    eq = end - 1;
  }
  out += text.substr(from);
  return out;
}

ustr maskLineSecrets(uview line) {
  ustr out = maskConnectionSecrets(line);
  const size_t gt = out.find(u'>');
  if (gt == ustr::npos) return out;
  const uview keyword = trimView(uview(out).substr(0, gt));
  if (startsWithNoCaseAscii(keyword, u"AES")) return maskParam(out, gt, 1);
  if (startsWithNoCaseAscii(keyword, u"CRY")) return maskParam(out, gt, 0);
  return out;
}

}  // namespace cx
