#include "net/transfer.h"

namespace cx::net {

// libcurl built with Unicode support opens UTF-8 names through the wide-character calls.
std::string curlPath(uview path) { return toUtf8(path); }

}  // namespace cx::net
