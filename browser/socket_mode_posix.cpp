/*
 * Sets O_NONBLOCK, leaving the socket unchanged when its flags cannot be read.
 */
#include <fcntl.h>

#include "browser/socket_mode.h"

namespace cx::browser {

void makeNonBlocking(curl_socket_t socket) {
  const int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags >= 0) ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace cx::browser
