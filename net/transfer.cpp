#include "net/transfer.h"

#include <mutex>

#include "interp/run_context.h"
#include "platform/net_status.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::net {

namespace {

size_t headerThunk(char* data, size_t size, size_t n, void* self) {
  static_cast<Transfer*>(self)->onServerLine(std::string_view(data, size * n));
  return size * n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool definedValue(RunContext& ctx, uview percentName, ustr& value) {
  if (!vars::switchDefined(ctx, percentName)) return false;
  value = vars::resolveParam(ctx, percentName);
  return true;
}

TlsSettings tlsSettings(RunContext& ctx) {
  TlsSettings tls;
  const ustr ver = vars::resolveParam(ctx, u"%TLS_VER%");
  if (ver == u"1") {
    tls.version = CURL_SSLVERSION_TLSv1_0;
    tls.maxVersion = CURL_SSLVERSION_MAX_TLSv1_0;
  } else if (ver == u"11") {
    tls.version = CURL_SSLVERSION_TLSv1_1;
    tls.maxVersion = CURL_SSLVERSION_MAX_TLSv1_1;
  } else if (ver == u"12") {
    tls.version = CURL_SSLVERSION_TLSv1_2;
    tls.maxVersion = CURL_SSLVERSION_MAX_TLSv1_2;
  }
  tls.verify = vars::resolveParam(ctx, u"%SSL_VERIFY%") != u"0";
  ustr v;
  if (definedValue(ctx, u"%SSL_ROOT_CERT%", v) && !v.empty()) tls.caFile = curlPath(v);
  if (definedValue(ctx, u"%SSL_CERT%", v) && !v.empty()) tls.certFile = curlPath(v);
  if (definedValue(ctx, u"%SSL_KEY%", v) && !v.empty()) tls.keyFile = curlPath(v);
  return tls;
}

Transfer::Transfer(RunContext& ctx) : ctx_(ctx) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, headerThunk);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, progressThunk);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  // Under Wine every socket read is a round trip to the server process, so a large download spends
  // its time in the number of reads: 4 MB reads take a 100 MB download from 8-9 s at libcurl's default
  // of 16 KB (2-3 s at 256 KB) to under 1 s there, and cost nothing natively.
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, 4L << 20);
  curl_easy_setopt(easy_, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
  // Never SSL 2 or 3, never TLS below 1.2 unless the script asks; peer and host name verified.
  applyTls(TlsSettings{});
}

Transfer::~Transfer() {
  if (statusShown_ && ctx_.os().netStatus) ctx_.os().netStatus->closeStatus();
  curl_multi_cleanup(multi_);
  curl_easy_cleanup(easy_);
}

void Transfer::applyTls(const TlsSettings& tls) {
  curl_easy_setopt(easy_, CURLOPT_SSLVERSION, tls.version | tls.maxVersion);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, tls.verify ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, tls.verify ? 2L : 0L);
  if (!tls.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, tls.caFile.c_str());
  if (!tls.certFile.empty()) curl_easy_setopt(easy_, CURLOPT_SSLCERT, tls.certFile.c_str());
  if (!tls.keyFile.empty()) curl_easy_setopt(easy_, CURLOPT_SSLKEY, tls.keyFile.c_str());
  // A private certificate authority publishes no revocation lists: a missing list must not fail the
  // check, a certificate that is listed as revoked still does (Windows certificate checks).
  curl_easy_setopt(easy_, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

void Transfer::setTimeouts(long connectSeconds, long transferSeconds) {
  if (connectSeconds > 0) curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, connectSeconds);
  // A transfer that moves nothing for this long ends; a long but moving transfer goes on.
  if (transferSeconds > 0) {
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, transferSeconds);
    curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, transferSeconds);
  }
}

void Transfer::showStatus(uview caption) {
  if (!ctx_.os().netStatus) return;
  ctx_.os().netStatus->showStatus(caption);
  statusShown_ = true;
}

void Transfer::setProgressTexts(uview sending, uview receiving, uview suffix) {
  sending_ = sending;
  receiving_ = receiving;
  suffix_ = suffix;
}

void Transfer::pump() {
  platform::Platform& os = ctx_.os();
  os.pump->pumpAll();
  lastPump_ = os.clock->monotonicMs();
  if (ctx_.rt.stopFlag || ctx_.stopRequest) stopped_ = true;
}

int Transfer::progressThunk(void* p, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
  auto* self = static_cast<Transfer*>(p);
  if (self->statusShown_) {
    const bool sending = ulNow > 0 && dlNow == 0;
    const curl_off_t now = sending ? ulNow : dlNow;
    if (now != self->lastShown_) {
      self->lastShown_ = now;
      self->ctx_.os().netStatus->setStatusText((sending ? self->sending_ : self->receiving_) +
                                               toDecimal(int64_t(now)) + self->suffix_);
    }
  }
  if (self->ctx_.os().clock->monotonicMs() - self->lastPump_ >= 20) self->pump();
  return self->stopped_ ? 1 : 0;
}

CURLcode Transfer::perform() {
  clearReply();
  httpStatusLine.clear();
  errorBuffer_[0] = 0;
  if (stopped_) return CURLE_ABORTED_BY_CALLBACK;
  curl_multi_add_handle(multi_, easy_);
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    int queued = 0;
    bool done = false;
    while (CURLMsg* m = curl_multi_info_read(multi_, &queued)) {
      if (m->msg == CURLMSG_DONE) {
        result = m->data.result;
        done = true;
      }
    }
    if (done) break;
    // Short polls keep the window messages and the stop key handled while the server is silent.
    curl_multi_poll(multi_, nullptr, 0, 20, nullptr);
    if (ctx_.os().clock->monotonicMs() - lastPump_ >= 20) pump();
    if (stopped_) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
  }
  curl_multi_remove_handle(multi_, easy_);
  return result;
}

std::string Transfer::errorText(CURLcode code) const {
  if (code == CURLE_ABORTED_BY_CALLBACK && stopped_) return "Stopped";
  return errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
}

void Transfer::onServerLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    httpStatusLine = std::string(line);
    return;
  }
  if (line.starts_with("+OK") || line.starts_with("-ERR")) {  // POP3
    replyCode_ = 0;
    replyText_ = std::string(line);
    return;
  }
  // FTP and SMTP: "nnn text" ends a reply, "nnn-text" continues it.
  if (line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2])) {
    const char sep = line.size() > 3 ? line[3] : ' ';
    if (sep == ' ' || sep == '-') {
      const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      if (!replyContinues_ || sep == ' ') {
        replyCode_ = code;
        replyText_ = std::string(line.size() > 4 ? line.substr(4) : std::string_view());
      }
      replyContinues_ = sep == '-';
    }
  }
}

}  // namespace cx::net
