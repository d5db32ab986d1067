#include "platform/file_ops.h"

namespace cx::platform {

namespace {
class WinFileOps : public FileOps {};
}  // namespace

FileOps& systemFileOps() {
  static WinFileOps ops;
  return ops;
}

}  // namespace cx::platform
