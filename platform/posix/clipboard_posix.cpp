// The native build has no clipboard of the desktop's kind: the commands report it through supported().
#include "platform/clipboard.h"

namespace cx::platform {

namespace {

class NoClipboard : public Clipboard {
 public:
  bool supported() override { return false; }
  bool heldOpen() override { return false; }
  bool hasText() override { return false; }
  std::optional<ustr> readText() override { return std::nullopt; }
  std::optional<std::string> readFormat(uview) override { return std::nullopt; }
  bool writeText(uview) override { return false; }
};

}  // namespace

Clipboard& systemClipboard() {
  static NoClipboard clipboard;
  return clipboard;
}

}  // namespace cx::platform
