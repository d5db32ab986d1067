// Reads a received mail message into its leaf parts: text parts decoded to text, attachments decoded
// to bytes with their file names (encoded words and RFC 2231 names decoded).
#pragma once
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::net {

struct MimePart {
  std::string contentType;  // lower case, without parameters; "text/plain" when the part names none
  ustr fileName;            // empty for a part that is not an attachment
  std::string bytes;        // the content with its transfer encoding undone
  ustr text;                // for text parts: the content decoded by its character set
  bool isText() const { return fileName.empty() && contentType.starts_with("text/"); }
};

// The leaf parts of a message in order (a message without parts is one part).
std::vector<MimePart> readMimeParts(std::string_view message);

std::string decodeQuotedPrintable(std::string_view text);

}  // namespace cx::net
