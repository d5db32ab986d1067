// The connection's socket must not block: waits are ours (stop key, time-outs, a live user interface),
// and some libcurl versions leave the socket of a WebSocket connection in blocking mode.
#pragma once
#include <curl/curl.h>

namespace cx::browser {

void makeNonBlocking(curl_socket_t socket);

}  // namespace cx::browser
