// The DevTools client against a scripted WebSocket peer on 127.0.0.1 that cuts its messages where TCP
// may cut them under load: inside a frame header, inside a payload, and a message larger than one read.
// Every reply must arrive and every event sent before it must reach the event handler.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "browser/cdp_client.h"
#include "core/base64.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Sock = SOCKET;
static void closeSock(Sock s) { closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using Sock = int;
static void closeSock(Sock s) { ::close(s); }
#endif

using namespace cx;

namespace {

// A server frame: text, final, unmasked.
std::string frame(const std::string& payload) {
  std::string f(1, char(0x81));
  const size_t n = payload.size();
  if (n < 126) {
    f += char(n);
  } else if (n < 65536) {
    f += char(126);
    f += char(n >> 8);
    f += char(n & 0xff);
  } else {
    f += char(127);
    for (int i = 7; i >= 0; --i) f += char((uint64_t(n) >> (8 * i)) & 0xff);
  }
  return f + payload;
}

std::string acceptKey(const std::string& key) {
  const std::string in = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[20];
  gcry_md_hash_buffer(GCRY_MD_SHA1, digest, in.data(), in.size());
  return base64Encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Accepts one connection, completes the upgrade, waits for the client's command and answers with the
// given pieces, pausing between them so that each arrives in a read of its own.
class Peer {
 public:
  explicit Peer(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
#ifdef _WIN32
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Peer() {
    thread_.join();
    closeSock(listen_);
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/devtools/browser/x"; }

 private:
  void serve() {
    // A client that never comes must not hold the test for ever.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listen_, &ready);
    timeval limit{10, 0};
    if (select(int(listen_ + 1), &ready, nullptr, nullptr, &limit) <= 0) return;
    Sock c = accept(listen_, nullptr, nullptr);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int n = int(recv(c, buf, sizeof buf, 0));
      if (n <= 0) return closeSock(c);
      request.append(buf, size_t(n));
    }
    const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
    const std::string key = request.substr(at, request.find("\r\n", at) - at);
    const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: " + acceptKey(key) + "\r\n\r\n";
    send(c, reply.data(), int(reply.size()), 0);
    recv(c, buf, sizeof buf, 0);  // the command
    for (const std::string& piece : pieces_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      send(c, piece.data(), int(piece.size()), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    closeSock(c);
  }

  std::vector<std::string> pieces_;
  Sock listen_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

TEST(CdpClient, RepliesAndEventsSurviveAnyCutOfTheStream) {
  const std::string event = frame(R"({"method":"Page.loadEventFired","params":{"timestamp":1}})");
  const std::string reply = frame(R"({"id":1,"result":{"value":"done"}})");
  const std::string bigValue(300000, 'x');
  const std::string big = frame(R"({"id":1,"result":{"value":")" + bigValue + R"("}})");
  struct Row {
    const char* what;
    std::vector<std::string> pieces;
    std::string value;
  } rows[] = {
      {"whole", {event + reply}, "done"},
      {"cut after the first byte of the reply's header", {event + reply.substr(0, 1), reply.substr(1)}, "done"},
      {"cut inside the reply's payload", {event + reply.substr(0, 9), reply.substr(9)}, "done"},
      {"a reply larger than a read, its header cut",
       {event + big.substr(0, 3), big.substr(3, 70000), big.substr(70003)}, bigValue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Peer peer(row.pieces);
    browser::CdpClient client;
    std::vector<std::string> events;
    client.onEvent = [&](const browser::json& m) { events.push_back(m.value("method", "")); };
    std::string error;
    ASSERT_TRUE(client.connect(peer.url(), error)) << error;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto got = client.call("Runtime.evaluate", browser::json::object(), {},
                                 [&] { return std::chrono::steady_clock::now() < until; });
    ASSERT_TRUE(got.has_value()) << "no reply";
    EXPECT_EQ((*got)["result"].value("value", ""), row.value);
    EXPECT_EQ(events, std::vector<std::string>{"Page.loadEventFired"});
    client.close();
  }
}
