// The texts of an HTTP request and reply that the web page command works out itself.
#pragma once
#include <string>

#include "core/text.h"

namespace cx::net {

ustr decodeBody(std::string_view body, std::string charset);

// Splits "user:password@" off the authority of a URL; false when it has none.
bool takeUrlLogin(ustr& url, ustr& user, ustr& password);

}  // namespace cx::net
