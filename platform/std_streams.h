// The process's own standard error and standard input, for runs that nobody watches.
#pragma once
#include <optional>
#include <string>

#include "core/text.h"
#include "platform/dialog_boxes.h"

namespace cx::platform {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Writes the text as one line at once; nothing happens without a standard error.
  virtual void writeError(uview text) = 0;
  // The next line of standard input: nullopt when there is none or it is a terminal (a person, who is
  // not there), an answer that is not ok at its end.
  virtual std::optional<InputAnswer> readLine() = 0;
};

// One line from a byte source (readByte returns false at its end), without its line break; not ok when
// the source had nothing left.
template <class ReadByte>
InputAnswer readLineFrom(ReadByte readByte) {
  std::string bytes;
  bool any = false;
  char c;
  while (readByte(c)) {
    any = true;
    if (c == '\n') break;
    bytes.push_back(c);
  }
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return InputAnswer{any, fromUtf8(bytes)};
}

// The streams of this process (platform/posix or platform/win32).
StandardStreams& standardStreams();

}  // namespace cx::platform
