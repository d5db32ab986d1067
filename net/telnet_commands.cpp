// Telnet sessions: they live in the run from TelnetConnect until the run ends; a handle is the
// session's position counted from 1. The connection is made by libcurl; the protocol is ours.
#include <curl/curl.h>

#include "interp/handlers.h"
#include "interp/run_context.h"
#include "interp/wait.h"
#include "net/net_handlers.h"
#include "net/telnet_protocol.h"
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

struct TelnetSession {
  std::unique_ptr<Transfer> conn;  // closed when the session is logged out
  TelnetProtocol protocol{"dumb"};
  bool open = false;
  ustr log;            // everything received, negotiation removed
  ustr unread;         // received text not yet consumed by a wait
  int64_t waitSeconds = 60;

  // Sends all bytes, waiting while the socket is busy; false when the connection failed.
  bool sendRaw(RunContext& ctx, std::string_view bytes) {
    while (!bytes.empty() && open) {
      size_t sent = 0;
      const CURLcode rc = curl_easy_send(conn->easy(), bytes.data(), bytes.size(), &sent);
      if (rc == CURLE_AGAIN) {
        interp::CXWait(ctx, 5);
        if (ctx.rt.stopFlag || ctx.stopRequest) return false;
        continue;
      }
      if (rc != CURLE_OK) {
        open = false;
        return false;
      }
      bytes.remove_prefix(sent);
    }
    return open;
  }

  // Reads what has arrived; false when the connection has ended.
  bool poll(RunContext& ctx) {
    char buf[8192];
    for (;;) {
      size_t got = 0;
      const CURLcode rc = curl_easy_recv(conn->easy(), buf, sizeof buf, &got);
      if (rc == CURLE_AGAIN) return true;
      if (rc != CURLE_OK || got == 0) {
        open = false;
        return false;
      }
      std::string data, reply;
      protocol.receive(std::string_view(buf, got), data, reply);
      if (!reply.empty()) sendRaw(ctx, reply);
      const ustr text = platform::fromAnsi(data);
      log += text;
      unread += text;
    }
  }
};

class TelnetSessions : public interp::RunResource {
 public:
  std::vector<std::unique_ptr<TelnetSession>> list;
};

TelnetSessions& sessions(RunContext& ctx) {
  auto& slot = ctx.resources["telnet"];
  if (!slot) slot = std::make_unique<TelnetSessions>();
  return static_cast<TelnetSessions&>(*slot);
}

// The session a handle names; nullptr for a handle out of range.
TelnetSession* session(RunContext& ctx, uview handleText) {
  const int32_t h = vars::MyStrToInt(trim(resolveParam(ctx, handleText)));
  auto& list = sessions(ctx).list;
  if (h < 1 || size_t(h) > list.size()) return nullptr;
  return list[size_t(h) - 1].get();
}

void publishLog(RunContext& ctx, const TelnetSession& s) { vars::putVariable(ctx, u"TELNET_SESSIONLOG", s.log); }

void cxTelnetConnect(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr host = trim(resolveParam(ctx, takeParam(p)));
  const int32_t port = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const ustr var = trim(p);
  auto& list = sessions(ctx).list;
  list.push_back(std::make_unique<TelnetSession>());
  TelnetSession& s = *list.back();
  s.conn = std::make_unique<Transfer>(ctx);
  CURL* e = s.conn->easy();
  // A bare connection: libcurl resolves and connects, the session speaks the protocol itself.
  std::string h = toUtf8(host);
  if (h.find(':') != std::string::npos && h.front() != '[') h = "[" + h + "]";
  const std::string url = "http://" + h + ":" + std::to_string(port > 0 && port < 65536 ? port : 23) + "/";
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
  s.open = curl_easy_perform(e) == CURLE_OK;
  if (!s.open) {
    system::storeResult(ctx, var, u"0");
    return;
  }
  s.poll(ctx);
  system::storeResult(ctx, var, toDecimal(int64_t(list.size())));
  publishLog(ctx, s);
}

void cxTelnetSend(RunContext& ctx, const ustr& params) {
  uview p = params;
  TelnetSession* s = session(ctx, takeParam(p));
  if (!s) return;
  const ustr text = resolveParam(ctx, p);
  s->poll(ctx);
  s->sendRaw(ctx, TelnetProtocol::escape(platform::toAnsi(text)));
  publishLog(ctx, *s);
}

void cxTelnetWaitFor(RunContext& ctx, const ustr& params) {
  uview p = params;
  TelnetSession* s = session(ctx, takeParam(p));
  const ustr awaited = resolveParam(ctx, takeParam(p));
  const int32_t seconds = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const ustr var = trim(p);
  if (!s) return;
  s->waitSeconds = seconds;
  platform::Clock& clock = *ctx.os().clock;
  const uint64_t end = clock.monotonicMs() + uint64_t(std::max<int64_t>(0, s->waitSeconds)) * 1000;
  ustr result = u"TIMEOUT";
  for (;;) {
    const bool alive = s->open && s->poll(ctx);
    const size_t at = s->unread.find(awaited);
    if (at != ustr::npos) {
      result = s->unread.substr(0, at);
      s->unread.erase(0, at + awaited.size());
      break;
    }
    // The wait ends at its time-out, on the stop key, or when the server has closed the session.
    if (!alive || clock.monotonicMs() >= end || ctx.rt.stopFlag || ctx.stopRequest) break;
    interp::CXWait(ctx, 10);
  }
  system::storeResult(ctx, var, result);
  publishLog(ctx, *s);
}

void cxTelnetClose(RunContext& ctx, const ustr& params) {
  TelnetSession* s = session(ctx, params);
  if (!s) return;
  if (s->open) s->poll(ctx);
  s->open = false;
  // The connection closes with its handle; the session stays in the list with its log.
  s->conn.reset();
  publishLog(ctx, *s);
}

void cxTelnetClearLog(RunContext& ctx, const ustr& params) {
  TelnetSession* s = session(ctx, params);
  if (!s) return;
  s->log.clear();
  publishLog(ctx, *s);
}

}  // namespace

std::span<const interp::HandlerEntry> telnetHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxTelnetConnect", cxTelnetConnect}, {"cxTelnetSend", cxTelnetSend},
      {"cxTelnetWaitFor", cxTelnetWaitFor}, {"cxTelnetClose", cxTelnetClose},
      {"cxTelnetClearLog", cxTelnetClearLog},
  };
  return rows;
}

}  // namespace cx::net
