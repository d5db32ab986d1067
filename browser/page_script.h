// The work done inside a page: finding elements the way the commands match them, clicking, filling
// and submitting forms, reading text, HTML and tables, and element positions. One script runs per
// command, with its arguments, in the page's top document; it reaches named frames itself.
#pragma once
#include <string>

#include "browser/cdp_client.h"

namespace cx::browser {

// The expression that runs one operation with its arguments; its value is the operation's result.
std::string pageCall(const std::string& op, const json& args);

}  // namespace cx::browser
