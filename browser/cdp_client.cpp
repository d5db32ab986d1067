/*
 * Carries protocol messages over a libcurl WebSocket used in connect-only mode. Commands get
 * increasing ids and leave through sendText as single text frames. pump reads frames and joins
 * fragments, and dispatch sends each message either to the reply queue, keyed by id, or to
 * onEvent. call pairs send with a loop of take and pump. Ids whose waiter gave up, and ids sent by
 * post, go into dropped_, so their late replies are discarded instead of piling up.
 */
#include "browser/cdp_client.h"

#include <curl/curl.h>

#include "browser/socket_mode.h"

namespace cx::browser {

namespace {
CURL* easy(void* p) { return static_cast<CURL*>(p); }
}  // namespace

CdpClient::CdpClient() = default;

CdpClient::~CdpClient() { close(); }

bool CdpClient::connect(const std::string& url, std::string& error) {
  // A reconnect therefore starts without the earlier replies or a half-read message.
  close();
  CURL* e = curl_easy_init();
  if (!e) {
    error = "the connection could not be set up";
    return false;
  }
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // 2: connect, do the WebSocket upgrade, then hand the connection to curl_ws_send/curl_ws_recv.
  curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
  // "*" keeps any configured proxy away from the local endpoint.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  // Stops libcurl from using signals for its timeouts.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  const CURLcode rc = curl_easy_perform(e);
  if (rc != CURLE_OK) {
    error = curl_easy_strerror(rc);
    curl_easy_cleanup(e);
    return false;
  }
  curl_socket_t sock = CURL_SOCKET_BAD;
  // pump's reads depend on coming back with CURLE_AGAIN when nothing has arrived.
  if (curl_easy_getinfo(e, CURLINFO_ACTIVESOCKET, &sock) == CURLE_OK && sock != CURL_SOCKET_BAD) makeNonBlocking(sock);
  curl_ = e;
  // Used only by pump's curl_multi_wait, to sleep until the socket has data.
  multi_ = curl_multi_init();
  open_ = true;
  return true;
}

void CdpClient::close() {
  if (curl_) {
    if (open_) {
      size_t sent = 0;
      // A close frame goes out only while the connection still counts as open; its result is not
      // checked.
      curl_ws_send(easy(curl_), "", 0, &sent, 0, CURLWS_CLOSE);
    }
    curl_easy_cleanup(easy(curl_));
  }
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_ = nullptr;
  multi_ = nullptr;
  open_ = false;
  // Pending replies and dropped ids refer to the old connection's commands.
  partial_.clear();
  replies_.clear();
  dropped_.clear();
}

bool CdpClient::sendText(const std::string& text) {
  if (!connected()) return false;
  size_t done = 0;
  int idle = 0;
  while (done < text.size()) {
    size_t sent = 0;
    // One whole frame: libcurl keeps what the socket did not take and sends it on the next call.
    const CURLcode rc = curl_ws_send(easy(curl_), text.data() + done, text.size() - done, &sent, 0, CURLWS_TEXT);
    // pump(1) dispatches incoming messages meanwhile, so events can be handled in the middle of a
    // send. idle is never reset, so 5000 stalls in total, not in a row, end the send.
    if (rc == CURLE_AGAIN) {
      if (++idle > 5000) break;
      pump(1);
      continue;
    }
    if (rc != CURLE_OK) break;
    done += sent;
    if (sent == 0 && ++idle > 5000) break;
  }
  // A frame cut short cannot be taken back, so the connection is marked closed and later sends and
  // pumps fail.
  if (done < text.size()) {
    open_ = false;
    return false;
  }
  return true;
}

int64_t CdpClient::send(const std::string& method, const json& params, const std::string& session) {
  // Ids start at 1, which leaves 0 free to mean a failed send.
  const int64_t id = nextId_++;
  // Null params become an empty object.
  json msg = {{"id", id}, {"method", method}, {"params", params.is_null() ? json::object() : params}};
  if (!session.empty()) msg["sessionId"] = session;
  // The replace handler substitutes invalid UTF-8 in strings instead of throwing.
  return sendText(msg.dump(-1, ' ', false, json::error_handler_t::replace)) ? id : 0;
}

void CdpClient::dispatch(std::string&& text) {
  // Parsing does not throw: malformed text gives a discarded value, which is ignored.
  json msg = json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return;
  auto id = msg.find("id");
  if (id != msg.end() && id->is_number_integer()) {
    const int64_t n = id->get<int64_t>();
    // The id leaves dropped_ once its reply has been discarded.
    if (dropped_.erase(n)) return;
    replies_.emplace_back(n, std::move(msg));
    return;
  }
  // A message with neither an integer id nor a method is ignored.
  if (onEvent && msg.contains("method")) onEvent(msg);
}

bool CdpClient::pump(int waitMs) {
  if (!connected()) return false;
  bool waited = false;
  // A frame larger than the buffer arrives over several reads, joined in partial_.
  char buf[65536];
  // A steady stream (progress events) must not keep the caller from its own deadline and stop checks.
  for (int reads = 0; reads < 4096; ++reads) {
    size_t got = 0;
    struct curl_ws_frame* meta = nullptr;  // not const in every libcurl version
    const CURLcode rc = curl_ws_recv(easy(curl_), buf, sizeof buf, &got, &meta);
    if (rc == CURLE_AGAIN) {
      // Waits at most once per call. After that, the next CURLE_AGAIN, or any CURLE_AGAIN when
      // waitMs is 0 or less, means nothing more to read for now.
      if (waited || waitMs <= 0) return true;
      waited = true;
      curl_socket_t sock = CURL_SOCKET_BAD;
      curl_easy_getinfo(easy(curl_), CURLINFO_ACTIVESOCKET, &sock);
      if (sock == CURL_SOCKET_BAD) {
        open_ = false;
        return false;
      }
      curl_waitfd fd{sock, CURL_WAIT_POLLIN, 0};
      int n = 0;
      // The wait's own result is not checked; the loop simply reads again.
      curl_multi_wait(static_cast<CURLM*>(multi_), &fd, 1, waitMs, &n);
      continue;
    }
    if (rc != CURLE_OK || !meta) {
      open_ = false;
      return false;
    }
    if (meta->flags & CURLWS_CLOSE) {
      open_ = false;
      return false;
    }
    // Control frames are skipped but still count towards the read cap.
    if (!(meta->flags & (CURLWS_TEXT | CURLWS_BINARY | CURLWS_CONT))) continue;  // ping, pong
    partial_.append(buf, got);
    // A message is whole when its last fragment has arrived completely.
    if (meta->bytesleft == 0 && !(meta->flags & CURLWS_CONT)) {
      std::string text;
      text.swap(partial_);
      dispatch(std::move(text));
    }
  }
  return true;
}

// A linear search that removes the reply it returns, so each reply is taken at most once.
std::optional<json> CdpClient::take(int64_t id) {
  for (auto it = replies_.begin(); it != replies_.end(); ++it) {
    if (it->first == id) {
      json msg = std::move(it->second);
      replies_.erase(it);
      return msg;
    }
  }
  return std::nullopt;
}

std::optional<json> CdpClient::call(const std::string& method, const json& params, const std::string& session,
                                    const std::function<bool()>& keepWaiting) {
  const int64_t id = send(method, params, session);
  if (!id) return std::nullopt;
  for (;;) {
    // Checked before pumping, since an earlier pump may already have queued this reply.
    if (auto reply = take(id)) return reply;
    if (!pump(10)) return std::nullopt;
    if (auto reply = take(id)) return reply;
    if (keepWaiting && !keepWaiting()) {
      // Marks the reply for discarding, so it does not stay in replies_ when it arrives after this
      // wait has ended.
      dropped_.insert(id);
      return std::nullopt;
    }
  }
}

void CdpClient::post(const std::string& method, const json& params, const std::string& session) {
  // A failed send returns 0, so only ids actually sent are recorded.
  if (const int64_t id = send(method, params, session)) dropped_.insert(id);
}

}  // namespace cx::browser
