// One libcurl transfer session as every command of the internet transfers uses it: TLS settings that
// verify the peer, the run's stop request and a responsive user interface while it waits, the status
// window, and the server's last reply for the result texts.
#pragma once
#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::net {

using interp::RunContext;

// How long a mail server's silence is waited for when the script sets no time-out.
inline constexpr long kServerReplySeconds = 60;

// The TLS choices a script makes through its variables.
struct TlsSettings {
  long version = CURL_SSLVERSION_TLSv1_2;  // minimum (and with maxVersion, the only) version
  long maxVersion = CURL_SSLVERSION_MAX_DEFAULT;
  bool verify = true;
  std::string caFile;                     // verify against this instead of the system's store
  std::string certFile, keyFile;          // client certificate, when the script names one
};

// TLS_VER: "1" TLS 1.0 only, "11" TLS 1.1 only, "12" TLS 1.2 only; otherwise TLS 1.2 or newer.
// SSL_ROOT_CERT names the certificate authority to trust; SSL_VERIFY "0" is the only way to turn
// verification of the server's certificate and host name off.
TlsSettings tlsSettings(RunContext& ctx);

// The value of a %NAME% switch, or nothing when the script has not set it.
bool definedValue(RunContext& ctx, uview percentName, ustr& value);

// A local path in the form libcurl opens it (UTF-8; the native build turns the script's
// "\" into "/").
std::string curlPath(uview path);

class Transfer {
 public:
  explicit Transfer(RunContext& ctx);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  CURL* easy() const { return easy_; }
  void applyTls(const TlsSettings& tls);
  // Connect and transfer time-outs in seconds; 0 leaves libcurl's defaults.
  void setTimeouts(long connectSeconds, long transferSeconds);

  // Shows the status window under this caption while the session lives; byte counts are reported
  // with the given prefix and suffix ("Receiving ", " bytes").
  void showStatus(uview caption);
  void setProgressTexts(uview sending, uview receiving, uview suffix);

  // Runs the transfer set up on the handle, handling window messages and ending early on a stop.
  CURLcode perform();
  bool stopped() const { return stopped_; }

  // The server's last reply: its code (0 when none arrived) and its text without the code.
  int lastReplyCode() const { return replyCode_; }
  const std::string& lastReplyText() const { return replyText_; }
  void clearReply() { replyCode_ = 0; replyText_.clear(); }
  // libcurl's description of the last failure.
  std::string errorText(CURLcode code) const;

  // The protocol lines of the server (FTP, SMTP and POP3 replies) come here; HTTP headers too.
  void onServerLine(std::string_view line);
  std::string httpStatusLine;  // the last "HTTP/..." line received

 private:
  static int progressThunk(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
  void pump();

  RunContext& ctx_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  bool stopped_ = false;
  bool statusShown_ = false;
  ustr sending_ = u"Transmitted ", receiving_ = u"Receiving ", suffix_ = u" bytes";
  int replyCode_ = 0;
  std::string replyText_;
  bool replyContinues_ = false;
  uint64_t lastPump_ = 0;
  curl_off_t lastShown_ = -1;
};

}  // namespace cx::net
