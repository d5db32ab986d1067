// POP3: collects a mailbox into MSG files, their attachments and text parts. A message is deleted on
// the server only after it has been saved.
#include <curl/curl.h>

#include "core/paths.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "net/local_files.h"
#include "net/mail_text.h"
#include "net/mime_reader.h"
#include "net/net_handlers.h"
#include "net/transfer.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::net {

namespace {

using vars::resolveParam;

size_t appendToString(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

bool exists(platform::FileOps& ops, const ustr& path) { return ops.stat(path).has_value(); }

// Writes a new file; false when it cannot be written whole.
bool writeNew(platform::FileOps& ops, const ustr& path, std::string_view bytes) {
  return ops.writeFile(path, bytes, platform::WriteMode::Replace).error == 0;
}

// Saves one message: the whole message, its attachments and its text parts. False when any file of
// it cannot be written.
bool saveMessage(platform::FileOps& ops, const ustr& folder, const std::string& raw, ustr& messageFile) {
  int n = 1;
  while (exists(ops, joinPath(folder, u"MSG" + toDecimal(n) + u".TXT"))) ++n;
  const ustr prefix = joinPath(folder, u"MSG" + toDecimal(n));
  messageFile = prefix + u".TXT";
  if (!writeNew(ops, messageFile, raw)) return false;
  const std::vector<MimePart> parts = readMimeParts(raw);
  for (size_t k = 0; k < parts.size(); ++k) {
    const MimePart& p = parts[k];
    if (!p.fileName.empty()) {
      // The sender chose this name: only its plain last part is used, inside the folder.
      ustr name = safeBaseName(p.fileName);
      if (name.empty()) name = u"attachment";
      ustr target = prefix + u"_" + name;
      if (exists(ops, target)) {
        const ustr ext = extractFileExt(name);
        const ustr stem = name.substr(0, name.size() - ext.size());
        for (int i = 1; exists(ops, target); ++i) target = prefix + u"_" + stem + u"_" + toDecimal(i) + ext;
      }
      if (!writeNew(ops, target, p.bytes)) return false;
    } else if (p.isText()) {
      // UTF-8 with its mark: the text of any language survives, and ReadFile knows it by the mark.
      const ustr target = prefix + u"_BODY" + toDecimal(int64_t(k + 1)) + u".TXT";
      if (!writeNew(ops, target, "\xEF\xBB\xBF" + toUtf8(p.text))) return false;
    }
  }
  return true;
}

void cxGetMail(RunContext& ctx, const ustr& params) {
  ustr rest = params;
  const ustr server = trim(takeMailField(ctx, rest));
  const ustr user = takeMailField(ctx, rest);
  const ustr password = takeMailField(ctx, rest);
  const ustr folder = resolveParam(ctx, rest);
  platform::FileOps& ops = system::fileOps(ctx);
  if (folder.empty() || !ops.folderExists(folder)) {
    vars::putVariable(ctx, u"POP3_RESULT", u"Err: Output Directory Does Not Exist");
    return;
  }

  Transfer t(ctx);
  CURL* e = t.easy();
  if (resolveParam(ctx, u"%POP3_STATUS%") != u"0") {
    t.showStatus(u"POP3 Status");
    t.setProgressTexts(u"", u"", u"");
  }
  ustr v;
  const bool implicitTls = resolveParam(ctx, u"%POP3_SSL%") == u"1";
  long port = implicitTls ? 995 : 110;
  if (definedValue(ctx, u"%POP3_PORT%", v)) port = vars::MyStrToInt(v);
  // The connect time-out is 5 seconds unless the script sets one; a server that stops answering is
  // waited for as long as the script's time-out, or a minute when it sets none.
  if (definedValue(ctx, u"%POP3_TIMEOUT%", v)) t.setTimeouts(vars::MyStrToInt(v), vars::MyStrToInt(v));
  else t.setTimeouts(5, kServerReplySeconds);
  const bool remove = resolveParam(ctx, u"%POP3_DELETE%") == u"1";
  int64_t limit = 0;
  if (definedValue(ctx, u"%POP3_MSGSIZELIMIT%", v)) limit = int64_t(vars::MyStrToInt(v)) * 1024;
  t.applyTls(tlsSettings(ctx));
  // The password goes out only over TLS (STLS) unless the script asks for no TLS.
  if (!implicitTls && resolveParam(ctx, u"%POP3_USETLS%") != u"0")
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(e, CURLOPT_USERNAME, toUtf8(user).c_str());
  curl_easy_setopt(e, CURLOPT_PASSWORD, toUtf8(password).c_str());
  const std::string base = std::string(implicitTls ? "pop3s://" : "pop3://") + toUtf8(server) + ":" + std::to_string(port) + "/";

  std::string listing;
  curl_easy_setopt(e, CURLOPT_URL, base.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendToString);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &listing);
  ustr files;
  if (t.perform() == CURLE_OK) {
    // "n size" per message.
    for (const ustr& line : splitAll(fromUtf8(listing), u'\n')) {
      const ustr l = trim(line);
      const size_t blank = l.find(u' ');
      if (blank == ustr::npos) continue;
      const ustr number = l.substr(0, blank);
      const int64_t size = vars::MyStrToInt(trim(l.substr(blank + 1)));
      if (limit > 0 && size >= limit) continue;
      std::string raw;
      curl_easy_setopt(e, CURLOPT_URL, (base + toUtf8(number)).c_str());
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &raw);
      if (t.perform() != CURLE_OK) break;
      ustr messageFile;
      if (!saveMessage(ops, folder, raw, messageFile)) break;  // kept on the server
      files = files.empty() ? messageFile : messageFile + u";" + files;
      if (remove) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        const CURLcode rc = t.perform();
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
        if (rc != CURLE_OK) break;
      }
      if (t.stopped()) break;
    }
  }
  ustr reply = fromUtf8(t.lastReplyText());
  if (reply.empty() && t.lastReplyCode() == 0) reply = u"-ERR " + fromUtf8(t.errorText(CURLE_COULDNT_CONNECT));
  vars::putVariable(ctx, u"POP3_RESULT", reply);
  vars::putVariable(ctx, u"POP3_MSGFILES", files);
}

}  // namespace

std::span<const interp::HandlerEntry> pop3Handlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetMail", cxGetMail},
  };
  return rows;
}

}  // namespace cx::net
