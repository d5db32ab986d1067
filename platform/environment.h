// The environment variables of the program's own process: programs it starts later inherit them.
#pragma once
#include <optional>

#include "core/text.h"

namespace cx::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // Nothing when the variable does not exist.
  virtual std::optional<ustr> get(uview name) = 0;
  // Sets (or creates) the variable; false when the system refuses the name.
  virtual bool set(uview name, uview value) = 0;
};

Environment& systemEnvironment();

}  // namespace cx::platform
