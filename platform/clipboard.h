// The clipboard shared with every other program.
#pragma once
#include <optional>
#include <string>

#include "core/text.h"

namespace cx::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False where the system has no clipboard of its own; then every other call fails.
  virtual bool supported() = 0;
  // True when another window holds the clipboard open now.
  virtual bool heldOpen() = 0;
  // True when the clipboard offers text.
  virtual bool hasText() = 0;
  // The clipboard's text; nothing when the clipboard cannot be opened or the text read.
  virtual std::optional<ustr> readText() = 0;
  // The bytes of a registered format; nothing when the clipboard cannot be opened or lacks it.
  virtual std::optional<std::string> readFormat(uview formatName) = 0;
  // Replaces the clipboard's contents by the text; false when the clipboard cannot be opened or set.
  virtual bool writeText(uview text) = 0;
};

Clipboard& systemClipboard();

}  // namespace cx::platform
