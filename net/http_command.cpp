// HTTP and HTTPS: one request per command, the reply saved to a file or stored in a variable.
#include <curl/curl.h>

#include "interp/handlers.h"
#include "interp/run_context.h"
#include "net/local_files.h"
#include "net/http_text.h"
#include "net/net_handlers.h"
#include "net/transfer.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::net {

namespace {

using vars::resolveParam;
using vars::takeParam;

// libcurl write callback that appends the bytes to a std::string; returning the full count keeps
// the transfer going.
size_t appendToString(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Checks only the structure: a lead byte 0xxxxxxx, 110xxxxx, 1110xxxx or 11110xxx must be followed
// by 0, 1, 2 or 3 bytes of the form 10xxxxxx; for bytes C3 A9, 0xC3 >> 5 is 6, so one follower,
// and 0xA9 & 0xC0 is 0x80.
bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A lead without enough bytes after it fails here: extra 1 at the last index gives i + 1 ==
    // size.
    if (extra < 0 || i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace

// The reply decoded by the character set the script names or the reply declares; without either,
// UTF-8 when the bytes are valid UTF-8 and the system's code page otherwise.
ustr decodeBody(std::string_view body, std::string charset) {
  for (char& c : charset) c = char(asciiLower(char16_t(c)));
  if (charset == "utf-8" || charset == "utf8") return fromUtf8(body);
  // These map each byte to the code point of the same value.
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii") {
    ustr out;
    out.reserve(body.size());
    for (char c : body) out += char16_t(static_cast<unsigned char>(c));
    return out;
  }
  // A named but unknown character set also falls to the system code page.
  if (charset.empty() && validUtf8(body)) return fromUtf8(body);
  return platform::fromAnsi(body);
}

// Splits "user:password@" off the authority of a URL. Only the part before the first "/" after
// "://" is the authority: a "@" later in the path is not a login.
bool takeUrlLogin(ustr& url, ustr& user, ustr& password) {
  const size_t start = url.find(u"://");
  if (start == ustr::npos) return false;
  const size_t from = start + 3;
  size_t end = url.find_first_of(u"/?#", from);
  if (end == ustr::npos) end = url.size();
  const size_t at = url.rfind(u'@', end);
  if (at == ustr::npos || at < from) return false;
  const size_t colon = url.find(u':', from);
  // No ":" before the "@", as in "u@h", leaves the URL unchanged and takes no login.
  if (colon == ustr::npos || colon > at) return false;
  user = url.substr(from, colon - from);
  password = url.substr(colon + 1, at - colon - 1);
  url.erase(from, at + 1 - from);
  return true;
}

namespace {

// Parameters in order: URL, local file, method, post data, result variable name (taken
// unresolved), proxy host, port, user and password; an empty URL ends the command without touching
// the result variable.
void cxGetWebPage(RunContext& ctx, const ustr& params) {
  uview p = params;
  ustr url = resolveParam(ctx, takeParam(p));
  const ustr localFile = resolveParam(ctx, takeParam(p));
  const ustr method = upperAscii(trim(resolveParam(ctx, takeParam(p))));
  const ustr postData = resolveParam(ctx, takeParam(p));
  const ustr resultVar = trim(takeParam(p));
  const ustr proxyHost = resolveParam(ctx, takeParam(p));
  const ustr proxyPort = resolveParam(ctx, takeParam(p));
  const ustr proxyUser = resolveParam(ctx, takeParam(p));
  const ustr proxyPassword = resolveParam(ctx, p);
  if (url.empty()) return;

  Transfer t(ctx);
  CURL* e = t.easy();
  ustr user, password;
  if (takeUrlLogin(url, user, password)) {
    // The login parts are resolved once more on their own.
    user = resolveParam(ctx, user);
    password = resolveParam(ctx, password);
    curl_easy_setopt(e, CURLOPT_USERNAME, toUtf8(user).c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, toUtf8(password).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  }
  if (vars::resolveParam(ctx, u"%HTTP_SSL%") == u"1" && startsWithNoCaseAscii(url, u"http:"))
    url = u"https:" + url.substr(5);
  curl_easy_setopt(e, CURLOPT_URL, toUtf8(url).c_str());
  // Other schemes (file:, ftp:, ...) are not this command's to fetch, also not after a redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // TLS settings are applied only when the request starts as https.
  if (startsWithNoCaseAscii(url, u"https:")) t.applyTls(tlsSettings(ctx));

  ustr agent;
  // Without %HTTP_USERAGENT% a fixed agent name is sent.
  if (definedValue(ctx, u"%HTTP_USERAGENT%", agent)) curl_easy_setopt(e, CURLOPT_USERAGENT, toUtf8(agent).c_str());
  else curl_easy_setopt(e, CURLOPT_USERAGENT, "Corvex");
  if (!proxyHost.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXY, toUtf8(proxyHost).c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPORT, long(vars::MyStrToInt(proxyPort)));
    if (!proxyUser.empty()) {
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, toUtf8(proxyUser).c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, toUtf8(proxyPassword).c_str());
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    }
  }
  // Redirects are followed; libcurl sends the login only to the host it was given for.
  if (vars::resolveParam(ctx, u"%HTTP_REDIRECTS%") != u"0") {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 15L);
  }
  const int32_t timeout = vars::MyStrToInt(vars::resolveParam(ctx, u"%HTTP_TIMEOUT%"));
  // A zero or negative timeout leaves the limits unset here.
  if (timeout > 0) t.setTimeouts(timeout, timeout);

  curl_mime* form = nullptr;
  ustr postFiles;
  // A multipart form only for POST with %HTTP_POSTFILES% defined; post data "a=1&b=2" then gives
  // fields a and b, and a pair without "=" gives a field with an empty value.
  const bool multipart = method == u"POST" && definedValue(ctx, u"%HTTP_POSTFILES%", postFiles);
  const std::string body = platform::toAnsi(postData);
  curl_slist* headers = nullptr;
  if (multipart) {
    form = curl_mime_init(e);
    for (const ustr& pair : splitAll(postData, u'&')) {
      if (pair.empty()) continue;
      const size_t eq = pair.find(u'=');
      curl_mimepart* part = curl_mime_addpart(form);
      curl_mime_name(part, toUtf8(pair.substr(0, eq)).c_str());
      curl_mime_data(part, toUtf8(eq == ustr::npos ? ustr() : pair.substr(eq + 1)).c_str(), CURL_ZERO_TERMINATED);
    }
    platform::FileOps& ops = system::fileOps(ctx);
    // %HTTP_POSTFILES% holds "name=path" pairs; a pair without "=" or naming no existing file is
    // skipped.
    for (const ustr& pair : splitAll(postFiles, u'&')) {
      const size_t eq = pair.find(u'=');
      if (eq == ustr::npos) continue;
      const ustr file = pair.substr(eq + 1);
      if (!system::isExistingFile(ops, file)) continue;
      curl_mimepart* part = curl_mime_addpart(form);
      curl_mime_name(part, toUtf8(pair.substr(0, eq)).c_str());
      curl_mime_filedata(part, curlPath(file).c_str());
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, form);
  } else if (method == u"POST" || method == u"PUT") {
    // PUT sends the post data as its body too: a PUT without a body would empty the resource.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // PUT reuses the POST body with its method changed; POST adds the form content type.
    if (method == u"PUT") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
    else headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  } else if (method == u"DELETE") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
  }
  // PUT and DELETE replies are read into memory and dropped, so on success the result variable is
  // set to empty text.
  const bool keepBody = method != u"PUT" && method != u"DELETE";

  platform::FileOps& ops = system::fileOps(ctx);
  std::string reply;
  std::unique_ptr<DownloadSink> sink;
  // With a local file the reply goes to a sink and a saved reply leaves the variable alone;
  // otherwise it is kept in memory for decoding.
  if (keepBody && !localFile.empty()) {
    sink = std::make_unique<DownloadSink>(ops, localFile);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DownloadSink::curlWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, sink.get());
  } else {
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply);
  }

  const CURLcode rc = t.perform();
  // The form and header list are used only during perform and are freed right after it.
  curl_mime_free(form);
  curl_slist_free_all(headers);
  // A stopped run stores no result.
  if (t.stopped()) return;
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  ustr result;
  // An HTTP status of 300 or more, or a failed transfer after a status arrived that was not a
  // local write error, gives the code and the status line, for example 404 and its text.
  if (status >= 300 || (rc != CURLE_OK && status > 0 && !(sink && sink->error()))) {
    result = toDecimal(status) + u" " + fromUtf8(t.httpStatusLine);
  } else if (rc != CURLE_OK && !(sink && sink->error())) {
    // No status at all, as when the host cannot be reached, gives a fixed text.
    result = u"404 Error connecting to host";
  } else if (sink) {
    if (sink->error() || sink->commit()) result = u"Error. Cannot save to " + localFile;
    else return;  // a saved reply leaves the variable as it was
  } else if (keepBody) {
    char* type = nullptr;
    curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type);
    std::string charset;
    ustr named;
    if (definedValue(ctx, u"%HTTP_CHARSET%", named)) {
      charset = toUtf8(named);
    } else if (type) {
      const std::string ct = type;
      // Found case-insensitively in an upper-cased copy, then cut from the original: "text/html;
      // charset=\"ISO-8859-1\"; x" gives "ISO-8859-1" once the part up to ";" loses its quotes and
      // blanks.
      const size_t at = toUtf8(upperAscii(fromUtf8(ct))).find("CHARSET=");
      if (at != std::string::npos) {
        charset = ct.substr(at + 8);
        charset = charset.substr(0, charset.find(';'));
        std::erase(charset, '"');
        std::erase(charset, ' ');
      }
    }
    result = decodeBody(reply, charset);
  }
  // Stores the result in the variable the script named.
  system::storeResult(ctx, resultVar, result);
}

}  // namespace

// The array is static, so the returned span stays valid.
std::span<const interp::HandlerEntry> httpHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetWebPage", cxGetWebPage},
  };
  return rows;
}

}  // namespace cx::net
