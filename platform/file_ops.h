// File and folder operations beyond reading and writing whole files: listing, copying, moving,
// deleting, attributes and times.
#pragma once
#include "core/text.h"

namespace cx::platform {

class FileOps {
 public:
  virtual ~FileOps() = default;
};

FileOps& systemFileOps();

}  // namespace cx::platform
