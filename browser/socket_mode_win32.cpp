/*
 * Switches the socket to non-blocking mode through ioctlsocket with FIONBIO.
 */
#include <winsock2.h>

#include "browser/socket_mode.h"

namespace cx::browser {

void makeNonBlocking(curl_socket_t socket) {
  u_long on = 1;
  ::ioctlsocket(socket, FIONBIO, &on);
}

}  // namespace cx::browser
