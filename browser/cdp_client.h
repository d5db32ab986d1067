// A client of the browser's DevTools protocol: JSON messages over one WebSocket connection to the
// browser's endpoint on 127.0.0.1 (libcurl's WebSocket API). Pages are reached through flat sessions
// on the same connection, so one connection serves every page the run drives.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace cx::browser {

using json = nlohmann::json;

class CdpClient {
 public:
  CdpClient();
  ~CdpClient();
  CdpClient(const CdpClient&) = delete;
  CdpClient& operator=(const CdpClient&) = delete;

  // Connects to a ws:// address; false with a reason when that fails.
  bool connect(const std::string& url, std::string& error);
  bool connected() const { return curl_ != nullptr && open_; }
  void close();

  // Sends a command (to a page's session when one is given); the command's number, 0 when the
  // connection is gone.
  int64_t send(const std::string& method, const json& params = json::object(), const std::string& session = {});

  // Reads what has arrived, waiting up to waitMs for the first byte; every event goes to onEvent,
  // every reply is kept for take(). False when the connection has ended.
  bool pump(int waitMs);

  // The reply to a command once it has arrived (the whole message, with "result" or "error").
  std::optional<json> take(int64_t id);

  // Sends a command and waits for its reply; keepWaiting is asked between reads and ends the wait
  // when it returns false (stop key, time-out). Nothing when the wait ended or the connection broke.
  std::optional<json> call(const std::string& method, const json& params, const std::string& session,
                           const std::function<bool()>& keepWaiting);

  // Sends a command whose reply nobody waits for; the reply is dropped when it comes.
  void post(const std::string& method, const json& params = json::object(), const std::string& session = {});

  std::function<void(const json&)> onEvent;

 private:
  bool sendText(const std::string& text);
  void dispatch(std::string&& text);

  void* curl_ = nullptr;  // CURL*, kept out of this header
  void* multi_ = nullptr;
  bool open_ = false;
  int64_t nextId_ = 1;
  std::string partial_;  // a message arriving in several pieces
  std::deque<std::pair<int64_t, json>> replies_;
  std::set<int64_t> dropped_;  // replies nobody waits for any more
};

}  // namespace cx::browser
