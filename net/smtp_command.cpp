// SMTP: one message per command, built with libcurl's MIME writer and sent over STARTTLS whenever
// the server offers it (before any login), or over implicit TLS.
#include <curl/curl.h>

#include <ctime>

#include "core/paths.h"
#include "host/build_settings.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "net/mail_text.h"
#include "net/net_handlers.h"
#include "net/transfer.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "system/file_tests.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::net {

// Resolves all the remaining text, then takes the first parameter and resolves it again. rest
// keeps the remainder, so each later field is resolved once more on every following call.
ustr takeMailField(RunContext& ctx, ustr& rest) {
  rest = vars::resolveParam(ctx, rest);
  uview v = rest;
  ustr field = vars::resolveParam(ctx, vars::takeParam(v));
  rest = ustr(v);
  return field;
}

namespace {

using vars::resolveParam;
using vars::takeParam;

// Owns a curl_slist and frees it at scope exit. libcurl keeps the pointer given in an option, so
// the list must outlive perform.
struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

// Formats the Date header in UTC with a +0000 offset. Day and month names come from fixed English
// tables, so the locale has no effect.
std::string mailDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return buf;
}

std::string joinAddresses(const std::vector<std::string>& list) {
  std::string out;
  // Joins addresses with ", "; an empty list gives an empty string, which callers check before
  // adding a header.
  for (const std::string& a : list) out += (out.empty() ? "" : ", ") + a;
  return out;
}

// Fields arrive in this order: recipients, server, sender address, sender name, subject, body, and
// the rest as the attachment list. An empty sender name is replaced by a fixed one.
void cxSendMail(RunContext& ctx, const ustr& params) {
  ustr rest = params;
  const ustr recipients = takeMailField(ctx, rest);
  const ustr server = trim(takeMailField(ctx, rest));
  const ustr fromAddress = takeMailField(ctx, rest);
  ustr fromName = takeMailField(ctx, rest);
  const ustr subject = takeMailField(ctx, rest);
  const ustr body = takeMailField(ctx, rest);
  ustr attachments = resolveParam(ctx, rest);
  if (fromName.empty()) fromName = u"Tarvane User";

  Transfer t(ctx);
  CURL* e = t.easy();
  if (resolveParam(ctx, u"%SENDMAIL_STATUS%") != u"0") {
    t.showStatus(u"Sendmail Status");
    t.setProgressTexts(u"", u"", u"");
  }

  ustr v;
  // Port 25 applies even with implicit TLS unless SMTP_PORT is set.
  long port = 25;
  if (definedValue(ctx, u"%SMTP_PORT%", v)) port = vars::MyStrToInt(v);
  const bool implicitTls = resolveParam(ctx, u"%SMTP_SSL%") == u"1";
  const bool auth = resolveParam(ctx, u"%SMTP_AUTH%") == u"1";
  // Unencrypted only when the script says so; with a login, TLS is then required.
  const bool plainAllowed = resolveParam(ctx, u"%SMTP_USETLS%") == u"0";
  const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + toUtf8(server) + ":" + std::to_string(port);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  t.applyTls(tlsSettings(ctx));
  // With a login, STARTTLS is required; without one, it is used when offered. SMTP_USETLS=0 sets
  // no TLS demand.
  if (!implicitTls && !plainAllowed)
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(auth ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (auth) {
    curl_easy_setopt(e, CURLOPT_USERNAME, toUtf8(resolveParam(ctx, u"%SMTP_USERID%")).c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, toUtf8(resolveParam(ctx, u"%SMTP_PASSWORD%")).c_str());
  }
  // A server that takes the connection and then never answers must not hold the run: its replies are
  // waited for as long as the script's time-out, or a minute when it sets none.
  if (definedValue(ctx, u"%SMTP_TIMEOUT%", v)) t.setTimeouts(vars::MyStrToInt(v), vars::MyStrToInt(v));
  else t.setTimeouts(0, kServerReplySeconds);

  // Envelope: the sender, and every To, Cc and Bcc address as a recipient.
  const std::string from = headerValue(fromAddress);
  // Bcc addresses become envelope recipients below but get no header, so other recipients never
  // see them.
  const std::string mailFrom = "<" + from + ">";
  curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.c_str());
  const std::vector<std::string> to = parseAddressList(recipients);
  std::vector<std::string> cc, bcc;
  if (definedValue(ctx, u"%SMTP_CCLIST%", v)) cc = parseAddressList(v);
  if (definedValue(ctx, u"%SMTP_BCCLIST%", v)) bcc = parseAddressList(v);
  SList rcpt;
  // Recipients are added To, then Cc, then Bcc; an address that appears on two lists is added
  // twice.
  for (const std::vector<std::string>* list : std::initializer_list<const std::vector<std::string>*>{&to, &cc, &bcc})
    for (const std::string& a : *list) rcpt.add("<" + a + ">");
  curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt.list);

  SList headers;
  headers.add("Date: " + mailDate());
  // Encoding the name as a header word lets non-ASCII names survive; Reply-To repeats the sender
  // address.
  headers.add("From: " + encodeHeaderWord(fromName) + " <" + from + ">");
  headers.add("Reply-To: " + from);
  if (!to.empty()) headers.add("To: " + joinAddresses(to));
  if (!cc.empty()) headers.add("Cc: " + joinAddresses(cc));
  headers.add("Subject: " + encodeHeaderWord(subject));
  headers.add("X-Mailer: Corvex " + std::string(host::buildVersion()));
  if (resolveParam(ctx, u"%SMTP_RECEIPT%") == u"1")
    headers.add("Disposition-Notification-To: " + encodeHeaderWord(fromName) + " <" + from + ">");
  // With a MIME post, libcurl sends this list as the message headers.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);

  curl_mime* mime = curl_mime_init(e);
  const std::string bodyText = toUtf8(body);
  // An HTML body goes out as multipart/alternative, with an empty plain-text part before the HTML
  // part.
  if (resolveParam(ctx, u"%SMTP_HTMLBODY%") == u"1") {
    curl_mime* alt = curl_mime_init(e);
    curl_mimepart* plain = curl_mime_addpart(alt);
    curl_mime_data(plain, "", 0);
    curl_mime_type(plain, "text/plain; charset=UTF-8");
    curl_mimepart* html = curl_mime_addpart(alt);
    curl_mime_data(html, bodyText.data(), bodyText.size());
    curl_mime_type(html, "text/html; charset=UTF-8");
    curl_mime_encoder(html, "quoted-printable");
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_subparts(part, alt);
    curl_mime_type(part, "multipart/alternative");
  } else {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data(part, bodyText.data(), bodyText.size());
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
  }
  platform::FileOps& ops = system::fileOps(ctx);
  // Only items containing '*' are expanded to the matching files; other items are kept as given,
  // and a pattern that matches nothing adds no entry.
  if (attachments.find(u'*') != ustr::npos) {
    ustr expanded;
    for (const ustr& item : splitAll(attachments, u';')) {
      const ustr files = item.find(u'*') != ustr::npos
                             ? system::GetFileList(ops, item, u";", system::FileListOptions{})
                             : item;
      if (!files.empty()) expanded += (expanded.empty() ? u"" : u";") + files;
    }
    attachments = expanded;
  }
  for (const ustr& item : splitAll(attachments, u';')) {
    const ustr file = trim(item);
    if (file.empty() || !system::isExistingFile(ops, file)) continue;  // missing files are skipped
    // Each existing file becomes a base64 part named after its file name, encoded as a header
    // word.
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_filedata(part, curlPath(file).c_str());
    curl_mime_filename(part, encodeHeaderWord(extractFileName(file)).c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(e, CURLOPT_MIMEPOST, mime);

  const CURLcode rc = t.perform();
  // The MIME tree, including the alternative subtree, is freed after perform. When the run is
  // stopped, SMTP_RESULT is left unset.
  curl_mime_free(mime);
  if (t.stopped()) return;
  // Connection failures and time-outs give a fixed text. A server reply gives its code and text
  // when the send succeeded or the code is 400 or more. Anything else clears the result and raises
  // a run error carrying libcurl's text.
  if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_OPERATION_TIMEDOUT) {
    vars::putVariable(ctx, u"SMTP_RESULT", u"Unable to connect to server");
  } else if (t.lastReplyCode() > 0 && (rc == CURLE_OK || t.lastReplyCode() >= 400)) {
    vars::putVariable(ctx, u"SMTP_RESULT", toDecimal(t.lastReplyCode()) + u" " + fromUtf8(t.lastReplyText()));
  } else {
    vars::putVariable(ctx, u"SMTP_RESULT", u"");
    interp::performError(ctx, u"SendMail failed: " + fromUtf8(t.errorText(rc)));
  }
}

}  // namespace

std::span<const interp::HandlerEntry> smtpHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSendMail", cxSendMail},
  };
  return rows;
}

}  // namespace cx::net
