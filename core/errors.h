// A fault found while a command runs (a value that cannot be read, an arithmetic fault). The
// dispatcher reports it as a normal script error; it never ends the process.
#pragma once
#include <exception>

#include "core/text.h"

namespace cx {

class ScriptFault : public std::exception {
 public:
  explicit ScriptFault(ustr message) : message_(std::move(message)), utf8_(toUtf8(message_)) {}
  const ustr& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  ustr message_;
  std::string utf8_;
};

}  // namespace cx
