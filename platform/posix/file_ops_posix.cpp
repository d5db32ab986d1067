#include "platform/file_ops.h"

namespace cx::platform {

namespace {
class PosixFileOps : public FileOps {};
}  // namespace

FileOps& systemFileOps() {
  static PosixFileOps ops;
  return ops;
}

}  // namespace cx::platform
