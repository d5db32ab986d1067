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

ustr maskUrlCredentials(uview text) {
  ustr out(text);
  for (size_t from = out.find(u"://"); from != ustr::npos; from = out.find(u"://", from)) {
    const size_t start = from + 3;
    size_t end = out.find_first_of(u"/?# \t,", start);
    if (end == ustr::npos) end = out.size();
    const size_t at = out.rfind(u'@', end);
    const size_t colon = out.find(u':', start);
    if (at != ustr::npos && at >= start && colon < at) out.replace(colon + 1, at - colon - 1, kMasked);
    from = start;
  }
  return out;
}

ustr maskValueSecrets(uview value) { return maskUrlCredentials(maskConnectionSecrets(value)); }

ustr maskLineSecrets(uview line) {
  ustr out = maskValueSecrets(line);
  const size_t gt = out.find(u'>');
  if (gt == ustr::npos) return out;
  const uview keyword = trimView(uview(out).substr(0, gt));
  if (startsWithNoCaseAscii(keyword, u"AES")) return maskParam(out, gt, 1);
  if (startsWithNoCaseAscii(keyword, u"CRY")) return maskParam(out, gt, 0);
  // The FTP commands and RetrievePOP3 take the password as their third parameter.
  if (startsWithNoCaseAscii(keyword, u"FTP") || startsWithNoCaseAscii(keyword, u"RET")) return maskParam(out, gt, 2);
  return out;
}

bool isSecretName(uview name) { return findNoCaseAscii(name, u"PASSWORD") != uview::npos; }

}  // namespace cx
