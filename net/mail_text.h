// Texts of mail messages that both mail commands need: address lists, header values, encoded words.
#pragma once
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::net {

// The mail commands resolve the whole remaining text before taking each field (and resolve the
// field again), so a value with a comma shifts the fields after it.
ustr takeMailField(interp::RunContext& ctx, ustr& rest);

// The bare addresses of a list separated by "," or ";" ("Name <a@b>" gives "a@b").
std::vector<std::string> parseAddressList(uview list);

// A header value with its line breaks removed: a script's text must not add headers of its own.
std::string headerValue(uview text);

// A header value in UTF-8, as an encoded word when it is not plain ASCII.
std::string encodeHeaderWord(uview text);

// Decodes the encoded words (RFC 2047, B and Q, UTF-8 and Latin-1) in a header value.
ustr decodeHeaderWords(std::string_view value);

}  // namespace cx::net
