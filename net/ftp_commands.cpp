// FTP and FTPS: files up and down, listings and the single actions on remote files and folders.
// Each command opens its own session and reports in FTP_RESULT; nothing is raised as a script error.
#include <curl/curl.h>

#include "core/paths.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "net/local_files.h"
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
using vars::takeParam;

// Owns a curl_slist and frees it when it goes out of scope; libcurl keeps only the pointer given
// with CURLOPT_QUOTE, so the list must outlive the perform call that uses it.
struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

// Percent-encodes a remote path for the URL, keeping its "/" separators; a path from the root keeps
// its leading "/" as "%2F" so that libcurl changes to it from the root rather than the login folder.
std::string encodePath(uview path) {
  // Each byte of the UTF-8 form stays as it is when it is an unreserved URL character or a "/"
  // past the first position, and becomes "%" plus two upper-case hex digits otherwise: "/pub/a b"
  // gives "%2Fpub/a%20b".
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  const std::string bytes = toUtf8(path);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && i > 0);
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Takes host, user, password and port off the front of the command's parameters, leaving the rest
// in p for the command, and sets up one easy handle from the FTP_ variables; every request a
// command makes runs on that handle and starts with resetRequest() so options of the request
// before do not carry over.
class FtpSession {
 public:
  FtpSession(RunContext& ctx, uview& p) : ctx_(ctx), t_(ctx) {
    const ustr host = trim(resolveParam(ctx, takeParam(p)));
    const ustr user = resolveParam(ctx, takeParam(p));
    const ustr password = resolveParam(ctx, takeParam(p));
    // A port of 0, a negative one or one above 65535 is left out of the URL, so the scheme's
    // default port is used.
    const int32_t port = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
    const ustr tlsMode = vars::resolveParam(ctx, u"%FTP_USETLS%");
    const bool implicitTls = tlsMode == u"1";
    std::string h = toUtf8(host);
    // An IPv6 literal such as "::1" becomes "[::1]" so its colons are not read as a port
    // separator; a host already starting with "[" is kept as it is.
    if (h.find(':') != std::string::npos && h.front() != '[') h = "[" + h + "]";
    base_ = (implicitTls ? "ftps://" : "ftp://") + h;
    if (port > 0 && port < 65536) base_ += ":" + std::to_string(port);
    CURL* e = t_.easy();
    // libcurl copies string options, so the temporaries made by toUtf8 may end with the statement.
    curl_easy_setopt(e, CURLOPT_USERNAME, toUtf8(user).c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, toUtf8(password).c_str());
    // One CWD to the whole folder path, then the file command, instead of one CWD per path part.
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // Any value but "1" selects active mode; with "-" libcurl picks the local address itself.
    if (vars::resolveParam(ctx, u"%FTP_PASSIVE%") != u"1") curl_easy_setopt(e, CURLOPT_FTPPORT, "-");
    ustr timeout;
    if (definedValue(ctx, u"%FTP_TIMEOUT%", timeout)) {
      const long s = vars::MyStrToInt(timeout);
      t_.setTimeouts(s, s);
    }
    // Any other mode stays plain FTP and the TLS settings are not applied.
    if (tlsMode == u"1" || tlsMode == u"2" || tlsMode == u"3") {
      t_.applyTls(tlsSettings(ctx));
      // Implicit TLS protects everything by the scheme; explicit TLS is asked with AUTH TLS and
      // PROT P, required for 2, used when the server offers it for 3.
      curl_easy_setopt(e, CURLOPT_USE_SSL, long(tlsMode == u"3" ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    }
    // The status display is shown unless the variable is exactly "0".
    if (vars::resolveParam(ctx, u"%FTP_STATUS%") != u"0") t_.showStatus(u"FTP Status");
  }

  Transfer& transfer() { return t_; }
  CURL* easy() { return t_.easy(); }

  // The URL of a folder (with a trailing "/") or of a file in it.
  std::string url(uview folder, uview name = {}) const {
    std::string u = base_ + "/";
    if (!folder.empty()) {
      u += encodePath(folder);
      // The trailing "/" makes libcurl treat the URL as a folder, which a listing needs.
      if (u.back() != '/') u += '/';
    }
    if (!name.empty()) u += encodePath(name);
    return u;
  }

  // "code-text" of the last reply; the library's reason when the server gave none.
  ustr failureText(CURLcode code) const {
    // A reply of 400 or more is a server refusal, reported as its code and reply text, for example
    // "550-" followed by the reply.
    if (t_.lastReplyCode() >= 400)
      return toDecimal(t_.lastReplyCode()) + u"-" + fromUtf8(t_.lastReplyText());
    return u"0-" + fromUtf8(t_.errorText(code));
  }

  // Puts back the defaults of the options that list(), the downloads and the file actions set on
  // the shared handle, so a request does not inherit an upload flag, a quote list or a write
  // target from the one before.
  void resetRequest() {
    CURL* e = easy();
    curl_easy_setopt(e, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(e, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
  }

  // The listing of a folder: LIST (raw lines) or NLST (bare names) with an optional mask.
  CURLcode list(uview folder, uview mask, bool raw, std::string& out) {
    resetRequest();
    CURL* e = easy();
    // A custom request replaces the listing command libcurl would send, so a mask can follow it,
    // as in "NLST *.txt".
    std::string command = raw ? "LIST" : "NLST";
    if (!mask.empty()) command += " " + toUtf8(mask);
    curl_easy_setopt(e, CURLOPT_URL, url(folder).c_str());
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, command.c_str());
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &out);
    return t_.perform();
  }

  // Returning the full count lets the transfer go on; libcurl treats any other count as a failure.
  static size_t appendToString(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }

 private:
  RunContext& ctx_;
  Transfer t_;
  std::string base_;
};

// Splits a listing into lines, cutting a "\r" before each "\n" and dropping empty lines:
// "a\r\nb\r\n\r\n" gives "a" and "b".
std::vector<ustr> listingLines(const std::string& text) {
  std::vector<ustr> lines;
  for (const ustr& line : splitAll(fromUtf8(text), u'\n')) {
    ustr l = line;
    if (!l.empty() && l.back() == u'\r') l.pop_back();
    if (!l.empty()) lines.push_back(std::move(l));
  }
  return lines;
}

void setResult(RunContext& ctx, uview text) { vars::putVariable(ctx, u"FTP_RESULT", text); }
void setCount(RunContext& ctx, size_t n) { vars::putVariable(ctx, u"FTP_NUMFILES", toDecimal(int64_t(n))); }

// After the session's four fields come the local path, remote folder, name mask and mode; the
// names come from an NLST listing and each is fetched by its own request on the same handle, so
// FTP_NUMFILES counts the files saved.
void FTPGetFile(RunContext& ctx, const ustr& params) {
  uview p = params;
  FtpSession s(ctx, p);
  const ustr local = resolveParam(ctx, takeParam(p));
  const ustr folder = resolveParam(ctx, takeParam(p));
  const ustr mask = resolveParam(ctx, takeParam(p));
  // Only "I" in either case means binary; any other mode text means ASCII.
  const bool binary = equalsNoCaseAscii(trim(resolveParam(ctx, p)), u"I");
  std::string listing;
  CURLcode rc = s.list(folder, mask, false, listing);
  if (rc != CURLE_OK) {
    setCount(ctx, 0);
    setResult(ctx, s.failureText(rc));
    return;
  }
  std::vector<ustr> names;
  for (const ustr& entry : listingLines(listing)) {
    // A listing entry becomes a local name: only its plain last part, never a path of its own.
    ustr name = safeBaseName(entry);
    if (!name.empty()) names.push_back(std::move(name));
  }
  if (names.empty()) {
    setCount(ctx, 0);
    setResult(ctx, u"No Such File");
    return;
  }
  platform::FileOps& ops = system::fileOps(ctx);
  // An existing local folder receives each file under its own name; otherwise every file is saved
  // to the one local path, each replacing the one before.
  const bool intoFolder = !local.empty() && ops.folderExists(local);
  ustr result = u"Success";
  bool failed = false;
  size_t done = 0;
  for (const ustr& name : names) {
    const ustr target = intoFolder ? joinPath(local, name) : local;
    // One sink per file: if it is not committed it deletes its part file when the iteration ends,
    // leaving an older target untouched.
    DownloadSink sink(ops, target);
    s.resetRequest();
    CURL* e = s.easy();
    // The entry as listed: a mask with a folder part lists names relative to the current folder.
    ustr remote = name;
    if (const size_t cut = mask.find_last_of(u"/"); cut != uview::npos) remote = mask.substr(0, cut + 1) + name;
    curl_easy_setopt(e, CURLOPT_URL, s.url(folder, remote).c_str());
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DownloadSink::curlWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    rc = s.transfer().perform();
    // Only a finished transfer is moved into place; commit() returns the system error when the
    // last write or the move fails.
    int saveError = rc == CURLE_OK ? sink.commit() : 0;
    if (rc == CURLE_OK && !saveError) {
      ++done;
    } else if (!failed) {
      // The first failure is the one reported: a later success must not hide it.
      failed = true;
      // A sink error means the local write failed and libcurl stopped at the write callback, so
      // the local path is reported rather than the FTP reply.
      result = saveError || sink.error() ? u"Error. Cannot save to " + target : s.failureText(rc);
    }
    // A stopped run skips the remaining names; the count then shows only the files saved so far.
    if (s.transfer().stopped()) break;
  }
  setCount(ctx, done);
  setResult(ctx, result);
}

// After the session's four fields come the local path (which may be a mask that find() matches),
// remote folder, remote name and mode; each match is read from the folder part of the local path
// joined with its found name.
void FTPPutFile(RunContext& ctx, const ustr& params) {
  uview p = params;
  FtpSession s(ctx, p);
  const ustr local = resolveParam(ctx, takeParam(p));
  const ustr folder = resolveParam(ctx, takeParam(p));
  const ustr remoteName = resolveParam(ctx, takeParam(p));
  const bool binary = equalsNoCaseAscii(trim(resolveParam(ctx, p)), u"I");
  platform::FileOps& ops = system::fileOps(ctx);
  std::vector<platform::FileInfo> found;
  // An empty local path finds nothing, which ends as "No Such File".
  if (!local.empty()) ops.find(local, found);
  const ustr dir = extractFilePath(local);
  size_t done = 0;
  ustr result;
  bool failed = false;
  for (const platform::FileInfo& f : found) {
    // Folders that match the mask are skipped and not counted.
    if (f.isFolder()) continue;
    const ustr source = dir + f.name;
    UploadSource src(ops, source);
    if (!src.ok()) {
      // The first failure's text is kept; later files are still tried.
      if (!failed) result = u"Error. Cannot read " + source;
      failed = true;
      continue;
    }
    s.resetRequest();
    CURL* e = s.easy();
    // With a remote name set, every matched file is sent to that same name; without it each keeps
    // its local name.
    curl_easy_setopt(e, CURLOPT_URL, s.url(folder, remoteName.empty() ? f.name : remoteName).c_str());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    // STOR rather than append: the remote file is replaced.
    curl_easy_setopt(e, CURLOPT_APPEND, 0L);
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, UploadSource::curlRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &src);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(src.size()));
    const CURLcode rc = s.transfer().perform();
    if (rc == CURLE_OK) {
      ++done;
      if (!failed) result = u"Success";
    } else if (!failed) {
      failed = true;
      result = s.failureText(rc);
    }
    if (s.transfer().stopped()) break;
  }
  // Nothing matched the local path.
  if (found.empty()) result = u"No Such File";
  setCount(ctx, done);
  setResult(ctx, result);
}

// After the session's fields come the local file, remote folder, mask and mode; "D" in either case
// gives the full LIST lines, anything else the NLST names reduced by safeBaseName. A failed
// listing leaves the file as it was and sets only FTP_RESULT.
void FTPGetDirList(RunContext& ctx, const ustr& params) {
  uview p = params;
  FtpSession s(ctx, p);
  const ustr local = resolveParam(ctx, takeParam(p));
  const ustr folder = resolveParam(ctx, takeParam(p));
  const ustr mask = resolveParam(ctx, takeParam(p));
  const bool raw = equalsNoCaseAscii(trim(resolveParam(ctx, p)), u"D");
  std::string listing;
  const CURLcode rc = s.list(folder, mask, raw, listing);
  if (rc != CURLE_OK) {
    setResult(ctx, s.failureText(rc));
    return;
  }
  ustr text;
  for (const ustr& line : listingLines(listing)) text += (raw ? line : safeBaseName(line)) + u"\r\n";
  platform::FileOps& ops = system::fileOps(ctx);
  // The text, each line ended by "\r\n", is converted to the system code page and replaces the
  // whole file.
  const platform::WriteResult w = ops.writeFile(local, platform::toAnsi(text), platform::WriteMode::Replace);
  setResult(ctx, w.error ? u"Error. Cannot save to " + local : u"Success");
}

// Delete, remove folder, make folder, rename: one command each, paths as written.
void FTPFileAction(RunContext& ctx, const ustr& params, int action) {
  uview p = params;
  FtpSession s(ctx, p);
  const ustr first = resolveParam(ctx, takeParam(p));
  CurlList quote;
  switch (action) {
    case 0: quote.add("DELE " + toUtf8(first)); break;
    case 1: quote.add("RMD " + toUtf8(first)); break;
    case 2: quote.add("MKD " + toUtf8(first)); break;
    default:
      quote.add("RNFR " + toUtf8(first));
      quote.add("RNTO " + toUtf8(resolveParam(ctx, p)));
      break;
  }
  s.resetRequest();
  CURL* e = s.easy();
  // The login folder's URL with NOBODY: libcurl logs in, sends the quote commands and transfers
  // nothing, and a refused command makes perform fail.
  curl_easy_setopt(e, CURLOPT_URL, s.url(u"").c_str());
  curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(e, CURLOPT_QUOTE, quote.list);
  const CURLcode rc = s.transfer().perform();
  setResult(ctx, rc == CURLE_OK ? u"Success" : s.failureText(rc));
}

void FTPDelFile(RunContext& ctx, const ustr& params) { FTPFileAction(ctx, params, 0); }
void FTPRemoveDir(RunContext& ctx, const ustr& params) { FTPFileAction(ctx, params, 1); }
void FTPMakeDir(RunContext& ctx, const ustr& params) { FTPFileAction(ctx, params, 2); }
void FTPRenameFile(RunContext& ctx, const ustr& params) { FTPFileAction(ctx, params, 3); }

}  // namespace

// The array is static, so the returned span stays valid; each row pairs a script command name with
// its handler.
std::span<const interp::HandlerEntry> ftpHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"FTPGetFile", FTPGetFile},       {"FTPPutFile", FTPPutFile},     {"FTPGetDirList", FTPGetDirList},
      {"FTPDelFile", FTPDelFile},       {"FTPRemoveDir", FTPRemoveDir}, {"FTPMakeDir", FTPMakeDir},
      {"FTPRenameFile", FTPRenameFile},
  };
  return rows;
}

}  // namespace cx::net
